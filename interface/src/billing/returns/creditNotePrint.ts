// A credit note as the print dialog takes it: the print document model of invoices, its lines
// carrying their credited figures and the bill naming the invoice it reverses.
import type { PrintableBill } from '../../print/printDocument';
import { shortDate } from '../../print/printDates';
import type { CreditNotePayload } from './creditNotePayload';

const REFUND_MODE_NAMES: Record<string, string> = { cash: 'Cash', upi: 'UPI', card: 'Card', store_credit: 'Store credit' };

export function refundModeName(mode: string): string {
  return REFUND_MODE_NAMES[mode] ?? mode;
}

/** What the credit note says of its money: refunded, or set against the invoice of an exchange and the rest refunded. */
function moneyNote(note: CreditNotePayload): string {
  const refund = `Refund: ${refundModeName(note.refundMode)}`;
  if (!note.exchangeInvoiceNumber) return `${refund} ${note.grandTotal.toFixed(2)}`;
  const adjusted = `Adjusted against Invoice No. ${note.exchangeInvoiceNumber}: ${(note.adjustedAmount ?? 0).toFixed(2)}`;
  return note.refundAmount ? `${adjusted}\n${refund} ${note.refundAmount.toFixed(2)}` : adjusted;
}

export function printableCreditNote(note: CreditNotePayload, madeAt: Date, duplicate = false): PrintableBill {
  return {
    invoiceNumber: note.creditNoteNumber,
    invoiceType: note.invoiceType,
    customerName: note.customerName,
    customerPhone: note.customerPhone,
    customerGstin: note.customerGstin,
    date: shortDate(madeAt),
    items: note.items.map((item) => ({
      name: item.name, hsn: item.hsn, qty: item.qty, rate: item.rate, taxRate: item.taxRate, discountValue: 0, credited: item,
    })),
    totals: { itemNetSum: note.grandTotal, extraDisc: 0, net: note.grandTotal },
    tender: { cashTendered: '', paymentModes: [], cashReturn: '', creditAmount: '' },
    notes: moneyNote(note),
    creditNote: { againstInvoiceNumber: note.invoiceNumber, againstInvoiceDate: note.invoiceDate, interState: note.interState },
    duplicate,
  };
}
