// The sale payload: what a saved bill sends to the billing service or puts into the sync queue.
// Built from the bill on screen; amounts are the unrounded figures of the bill arithmetic.
import type { BillTotals } from '../../money/billTotals';
import type { CartLine, PaymentMode } from '../../money/cartLine';
import { saleBillAmounts, saleItems, withDiscountMemory, type BillDiscounts, type SaleBillAmounts, type SaleItemAmounts } from './saleAmounts';

export type InvoiceType = 'B2C' | 'B2B';
export type SaleStatus = 'final' | 'draft';

/** A customer as the billing service and the customer cache hold it. */
export interface CustomerRecord {
  /** Service id, or a temp id ("temp-…") for a customer made on this terminal. */
  id?: string | null;
  name?: string | null;
  phone?: string | null;
  gstin?: string | null;
  customerType?: string | null;
  email?: string | null;
  address?: string | null;
  city?: string | null;
  state?: string | null;
  [field: string]: unknown;
}

export type SaleItem = CartLine & SaleItemAmounts;

export interface SalePayload extends SaleBillAmounts {
  invoiceNumber: string;
  customerId: string | null;
  customerName: string;
  customerPhone: string;
  invoiceType: InvoiceType;
  customerGstin: string;
  items: SaleItem[];
  status: SaleStatus;
  /** The credit note of an exchange, which settles part of this invoice. */
  exchangeCreditNoteNumber?: string;
}

/** What the bill on screen holds at the moment a save is pressed. */
export interface BillForSale extends BillDiscounts {
  invoiceNumber: string;
  customerId: string | null;
  /** The fields as typed, untrimmed. */
  customerName: string;
  customerPhone: string;
  customerGstin: string;
  invoiceType: InvoiceType;
  cart: readonly CartLine[];
  totals: BillTotals;
  cashTendered: string;
  paymentModes: PaymentMode[];
  status: SaleStatus;
}

export function buildSalePayload(bill: BillForSale): SalePayload {
  const items = saleItems(bill.cart, bill.tableDiscountMode);
  return {
    invoiceNumber: bill.invoiceNumber,
    customerId: bill.customerId || null,
    customerName: bill.customerName,
    customerPhone: bill.customerPhone,
    invoiceType: bill.invoiceType,
    customerGstin: bill.customerGstin,
    items: bill.status === 'draft' ? withDiscountMemory(items, bill) : items,
    ...saleBillAmounts(bill.totals, bill, bill.cashTendered, bill.paymentModes),
    status: bill.status,
  };
}

/** Drafts parked offline carry such numbers; a final bill never keeps one. */
export function isDraftNumber(invoiceNumber: string): boolean {
  return invoiceNumber.startsWith('DRAFT-');
}

/** A final bill needs a real invoice number in place of none or a draft's. */
export function needsInvoiceNumber(invoiceNumber: string): boolean {
  return invoiceNumber === '' || isDraftNumber(invoiceNumber);
}
