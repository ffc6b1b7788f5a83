// The plain records a shift's report is worked out from: the terminal's final sales and credit
// notes as they were issued, the cash moved in and out of the drawer, and the opening float.
// Every amount is in whole paise, so the report's sums are exact.
import type { TaxHeads } from '../money/gstSplit';

export const paymentModes = ['cash', 'card', 'upi', 'credit'] as const;
export type ShiftPaymentMode = (typeof paymentModes)[number];

/** Paise settled (or refunded) by each mode; cash is what stayed in the drawer, change given back. */
export type AmountsByMode = Record<ShiftPaymentMode, number>;

export function noAmounts(): AmountsByMode {
  return { cash: 0, card: 0, upi: 0, credit: 0 };
}

/** One line of a bill or credit note with the tax heads its document printed. */
export interface TaxedLine extends TaxHeads {
  taxRate: number;
  taxable: number;
}

export interface ShiftSale {
  invoiceNumber: string;
  /** ISO time stamp; text order is time order. */
  createdAt: string;
  /** Before any discount. */
  gross: number;
  /** Line discounts and the bill's extra discount together. */
  discount: number;
  /** What the customer owed: the bill's grand total. */
  net: number;
  lines: TaxedLine[];
  payments: AmountsByMode;
}

export interface ShiftCreditNote {
  creditNoteNumber: string;
  createdAt: string;
  /** The credit given, GST included. */
  amount: number;
  lines: TaxedLine[];
  refunds: AmountsByMode;
}

export type CashMovementKind = 'in' | 'out';

export interface CashMovement {
  kind: CashMovementKind;
  amount: number;
  reason: string;
  createdAt: string;
}
