// The UPI payment link a customer scans to pay the bill: the store's UPI id (VPA) and payee
// name, the amount with two decimals and the invoice number as note and reference.
import { roundedDecimal } from '../money/decimalRounding';
import { textOf } from './printItem';

export interface UpiPayee {
  upiId?: unknown;
  upiPayeeName?: unknown;
}

/** The "upi://pay" link for a bill; none when the store has no UPI id or nothing is to be paid. */
export function upiPaymentLink(payee: UpiPayee | null | undefined, amount: number, invoiceNumber: string): string | null {
  const vpa = textOf(payee?.upiId).trim();
  if (!vpa || !Number.isFinite(amount) || amount <= 0) return null;
  const name = textOf(payee?.upiPayeeName).trim() || vpa;
  const { whole, fraction } = roundedDecimal(amount, 2);
  const fields: [string, string][] = [
    ['pa', vpa],
    ['pn', name],
    ['am', `${whole}.${fraction}`],
    ['cu', 'INR'],
    ['tn', invoiceNumber],
    ['tr', invoiceNumber],
  ];
  return `upi://pay?${fields.map(([key, value]) => `${key}=${encodeURIComponent(value)}`).join('&')}`;
}
