// A credit note as the print dialog takes it: the print document model of invoices, its lines
// carrying their credited figures and the bill naming the invoice it reverses.
import type { PrintableBill } from '../../print/printDocument';
import { shortDate } from '../../print/printDates';
import type { CreditNotePayload } from './creditNotePayload';

const REFUND_MODE_NAMES: Record<string, string> = { cash: 'Cash', upi: 'UPI', card: 'Card', store_credit: 'Store credit' };

export function refundModeName(mode: string): string {
  return REFUND_MODE_NAMES[mode] ?? mode;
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
    notes: `Refund: ${refundModeName(note.refundMode)} ${note.grandTotal.toFixed(2)}`,
    creditNote: { againstInvoiceNumber: note.invoiceNumber, againstInvoiceDate: note.invoiceDate, interState: note.interState },
    duplicate,
  };
}
