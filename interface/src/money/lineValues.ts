// The values of one cart line. Rates include GST, so tax is taken out of the net, never added.
import type { DiscountMode, LineAmounts } from './cartLine';
import { readNumber } from './readNumber';

export interface LineValues {
  gross: number;
  discount: number;
  net: number;
  /** GST included in the net. */
  tax: number;
  taxable: number;
  /** Net per unit; 0 when the quantity is not above 0. */
  netRate: number;
}

/** Line discount in rupees; the discount is always taken from the rate, never from the MRP. */
export function lineDiscount(gross: number, discountValue: unknown, mode: DiscountMode): number {
  const value = readNumber(discountValue);
  return mode === 'percent' ? (gross * value) / 100 : value;
}

/** GST contained in a GST-inclusive amount. */
export function includedTax(amount: number, taxRate: unknown): number {
  const rate = readNumber(taxRate);
  return rate > 0 ? (amount * rate) / (100 + rate) : 0;
}

export function lineValues(line: LineAmounts, mode: DiscountMode): LineValues {
  const qty = readNumber(line.qty);
  const gross = readNumber(line.rate) * qty;
  const discount = lineDiscount(gross, line.discountValue, mode);
  const net = gross - discount;
  const tax = includedTax(net, line.taxRate);
  return { gross, discount, net, tax, taxable: net - tax, netRate: qty > 0 ? net / qty : 0 };
}
