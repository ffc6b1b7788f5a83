// What one line of a bill comes to once the bill's extra discount is spread over the lines in
// proportion to their amounts: the amount its invoice prints, and the base a return's credit
// is a share of.
import { lineDiscount } from './lineValues';
import { readNumber } from './readNumber';

/** The fields of a line that its amount follows from; a saved or restored line may lack any. */
export interface SpreadLineAmounts {
  qty?: unknown;
  rate?: unknown;
  discountValue?: unknown;
}

/** What a line's amount needs of its bill. */
export interface LineBillContext {
  tableDiscountMode?: unknown;
  totals?: { itemNetSum?: unknown; extraDisc?: unknown } | null;
}

/** What the line adds to the bill before the extra discount is spread over it. */
export function lineAmountBeforeSpread(line: SpreadLineAmounts, bill: LineBillContext): { gross: number; discount: number; amount: number } {
  const qty = readNumber(line.qty);
  const gross = readNumber(line.rate) * qty;
  const discount = bill.tableDiscountMode === 'percent'
    ? Math.abs(lineDiscount(gross, line.discountValue, 'percent'))
    : lineDiscount(gross, line.discountValue, 'amount');
  // A discount always shrinks the line: on a return it lowers the refund.
  return { gross, discount, amount: qty < 0 ? gross + discount : gross - discount };
}

/**
 * The factor that spreads the extra discount over the lines in proportion to their amounts.
 * A discount beyond the item net sum leaves nothing to pay, so it is floored at 0 rather than
 * printing a sale as negative amounts and negative tax; the saved net stays 0 either way.
 */
export function extraDiscountFactor(bill: LineBillContext): number {
  const itemNetSum = readNumber(bill.totals?.itemNetSum);
  const extraDisc = readNumber(bill.totals?.extraDisc);
  return extraDisc > 0 && itemNetSum > 0 ? Math.max(itemNetSum - extraDisc, 0) / itemNetSum : 1;
}

/** The line's amount after its own discount and its share of the extra discount. */
export function lineAmountAfterSpread(line: SpreadLineAmounts, bill: LineBillContext): number {
  return lineAmountBeforeSpread(line, bill).amount * extraDiscountFactor(bill);
}
