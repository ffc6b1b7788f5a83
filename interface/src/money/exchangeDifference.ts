// An exchange: the credit of the goods taken back set against the invoice of the new ones.
// The credit settles as much of the invoice as it covers; the customer pays what the credit
// leaves of the invoice, or gets back what the invoice leaves of the credit. Worked in whole
// paise on the printed figures, so the printed difference is the printed total less the
// printed credit, to the paisa.
import { toPaise } from './decimalRounding';

export interface ExchangeDifference {
  /** The new goods' invoice, net payable, in rupees to the paisa. */
  invoiceTotal: number;
  /** The credit note of the goods taken back. */
  credit: number;
  /** The part of the credit that settles the invoice. */
  adjusted: number;
  /** What the customer still pays on the invoice. */
  toPay: number;
  /** What the customer gets back of the credit. */
  toRefund: number;
}

export function exchangeDifference(invoiceNet: number, credit: number): ExchangeDifference {
  const invoice = toPaise(invoiceNet);
  const credited = Math.max(0, toPaise(credit));
  const adjusted = Math.max(0, Math.min(invoice, credited));
  return {
    invoiceTotal: invoice / 100,
    credit: credited / 100,
    adjusted: adjusted / 100,
    toPay: (invoice - adjusted) / 100,
    toRefund: (credited - adjusted) / 100,
  };
}
