// Printable bills for tests, made the way the billing controller makes them: totals and tender
// come from the bill's own arithmetic.
import { billTotals } from '../money/billTotals';
import type { CartLine, DiscountMode, PaymentMode } from '../money/cartLine';
import { tenderBalance } from '../money/tender';
import { buildPrintDocument, type OrganizationSettings, type PrintableBill, type PrintPreferences } from './printDocument';

export interface BillOptions {
  invoiceType?: string;
  mode?: DiscountMode;
  extraDiscount?: number;
  /** The cash field's text; the net payable when not given. */
  cash?: string;
  modes?: PaymentMode[];
}

export function printableBill(cart: CartLine[], { invoiceType = 'B2C', mode = 'amount', extraDiscount = 0, cash, modes = [] }: BillOptions = {}): PrintableBill {
  const totals = billTotals(cart, mode, extraDiscount, 'amount');
  const cashTendered = cash ?? totals.net.toFixed(2);
  return {
    invoiceNumber: 'INV-0042',
    invoiceType,
    customerName: 'Walk-in Customer',
    customerPhone: 'N/A',
    customerGstin: invoiceType === 'B2B' ? '27AAPFU0939F1ZV' : '',
    date: '5/1/2026',
    items: cart,
    totals,
    tender: { cashTendered, paymentModes: modes, ...tenderBalance(totals.net, cashTendered, modes) },
    tableDiscountMode: mode,
  };
}

/** The print document of a bill outside the garment module, dated 5/1/2026. */
export function printDocumentOf(bill: PrintableBill, organization: OrganizationSettings | null = null, preferences: PrintPreferences = {}, garmentContext = false) {
  return buildPrintDocument(bill, organization, preferences, garmentContext, new Date(2026, 0, 5))!;
}
