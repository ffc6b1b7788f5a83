// What a return credits: a share of the figures the sold line was invoiced with, never worked
// out afresh, so a credit note carries the tax heads of the sale it reverses (CGST and SGST,
// or IGST) whatever today's rates or place of supply. Shares are cumulative: the k-th unit
// returned credits the line's figures at k units less those at k - 1, each rounded to the
// paisa, so however a line is returned, in one go or in parts, its credits add up to exactly
// the line and never beyond.
import { dividedRounded, lineGst, type GstFigures } from './gstSplit';
import { lineAmountAfterSpread, type LineBillContext, type SpreadLineAmounts } from './lineSpread';
import { readNumber } from './readNumber';

/** A sold line as a return needs it. */
export interface SoldLine extends SpreadLineAmounts {
  taxRate?: unknown;
}

/** The sold line's figures in paise, as its invoice printed them. */
export function soldLineFigures(line: SoldLine, bill: LineBillContext, interState: boolean): GstFigures {
  return lineGst({ amount: lineAmountAfterSpread(line, bill), taxRate: readNumber(line.taxRate), hsn: '' }, interState);
}

// Quantities are decimals (loose goods by weight): in thousandths they are whole numbers, so
// the shares are exact rational arithmetic.
function thousandths(qty: number): bigint {
  return BigInt(Math.round(qty * 1000));
}

/** What is left to return of a line sold `soldQty` with `returnedBefore` already returned. */
export function returnableQty(soldQty: number, returnedBefore: number): number {
  return Math.max(0, Math.round((soldQty - returnedBefore) * 1000) / 1000);
}

export class ReturnBeyondSale extends Error {}

/**
 * The credit for returning `qty` of a line sold `soldQty` times with figures `sold`, when
 * `returnedBefore` of it has been returned already. Throws ReturnBeyondSale when less is left.
 */
export function returnShare(sold: GstFigures, soldQty: number, returnedBefore: number, qty: number): GstFigures {
  const left = returnableQty(soldQty, returnedBefore);
  if (!(qty > 0) || thousandths(qty) > thousandths(left)) {
    throw new ReturnBeyondSale(`Only ${left} can still be returned.`);
  }
  const whole = thousandths(soldQty);
  const upTo = (paise: number, units: bigint) => dividedRounded(BigInt(paise) * units, whole);
  const before = thousandths(returnedBefore);
  const after = before + thousandths(qty);
  const share = (paise: number) => upTo(paise, after) - upTo(paise, before);
  const amount = share(sold.amount);
  const tax = share(sold.tax);
  // The heads of the sale: IGST stays IGST; CGST takes its share and SGST the rest of the tax,
  // so the heads add up to the tax on every credit and, over all returns, to the sale's heads.
  const interState = sold.igst !== 0 || (sold.cgst === 0 && sold.sgst === 0 && sold.tax !== 0);
  const cgst = interState ? 0 : share(sold.cgst);
  return { amount, taxable: amount - tax, tax, cgst, sgst: interState ? 0 : tax - cgst, igst: interState ? tax : 0 };
}
