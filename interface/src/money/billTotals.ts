// The totals of one bill. The extra discount is bill-wide: it never enters the lines, it is
// spread over them in proportion to their nets, so the included GST shrinks by the same factor.
import type { DiscountMode, LineAmounts } from './cartLine';
import { lineDiscount, lineValues } from './lineValues';
import { readNumber } from './readNumber';

export interface BillTotals {
  mrp: number;
  gross: number;
  /** Sum of line nets, before the extra discount. */
  itemNetSum: number;
  /** Included GST after the extra discount. */
  tax: number;
  /** The extra discount in rupees. */
  extraDisc: number;
  /** Net payable, never below 0. */
  net: number;
}

export function billTotals(
  cart: readonly LineAmounts[],
  tableDiscountMode: DiscountMode,
  globalDiscount: unknown,
  globalDiscountType: DiscountMode,
): BillTotals {
  let mrp = 0;
  let gross = 0;
  let itemNetSum = 0;
  let lineTaxSum = 0;
  for (const line of cart) {
    const values = lineValues(line, tableDiscountMode);
    mrp += readNumber(line.mrp) * readNumber(line.qty);
    gross += values.gross;
    itemNetSum += values.net;
    lineTaxSum += values.tax;
  }
  const extraDisc = lineDiscount(itemNetSum, globalDiscount, globalDiscountType);
  const remainder = itemNetSum - extraDisc;
  // A surcharge (negative extra discount) raises the net but not the GST.
  const tax = extraDisc > 0 && itemNetSum > 0 ? (lineTaxSum * Math.max(remainder, 0)) / itemNetSum : lineTaxSum;
  return { mrp, gross, itemNetSum, tax, extraDisc, net: remainder > 0 ? remainder : 0 };
}

/** All line discounts plus the extra discount. */
export function totalDiscount(totals: BillTotals): number {
  return totals.gross - totals.itemNetSum + totals.extraDisc;
}
