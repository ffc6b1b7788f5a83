// The bills and credit notes of a shift, read from this terminal's own record of its final sales
// and credit notes, so the X and Z reports need no service. A sale is read back into the print
// document its bill printed (lines, discounts, the place of supply by the store's GSTIN and the
// buyer's), and counted from that; a credit note carries the figures it credited.
import { billTotals } from '../money/billTotals';
import type { LineAmounts } from '../money/cartLine';
import { toPaise } from '../money/decimalRounding';
import { readNumber } from '../money/readNumber';
import { buildPrintDocument, type PrintableBill } from '../print/printDocument';
import { recordedSince, type RecordedDocument } from '../cache/salesRecord';
import type { Platform } from '../platform';
import { noAmounts, type AmountsByMode, type ShiftCreditNote, type ShiftSale } from './shiftRecords';
import { shiftSaleOf } from './shiftSaleOf';
import type { Shift, ShiftDocuments } from './shiftStore';

type Fields = Record<string, unknown>;

function objectOf(value: unknown): Fields {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Fields) : {};
}

function listOf(value: unknown): Fields[] {
  return Array.isArray(value) ? value.map(objectOf) : [];
}

function textOf(value: unknown): string {
  return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';
}

/** A recorded sale (the sale as it was saved) as the print dialog took it. */
export function printableRecordedSale(sale: Fields): PrintableBill {
  const items = listOf(sale.items);
  const tableDiscountMode = sale.tableDiscountMode === 'percent' ? 'percent' : 'amount';
  // The lines' net before the extra discount spreads over them; the extra discount and the net
  // are those the bill was saved with.
  const { itemNetSum } = billTotals(items as unknown as LineAmounts[], tableDiscountMode, 0, 'amount');
  const tender = objectOf(sale.tender);
  return {
    invoiceNumber: textOf(sale.invoiceNumber),
    invoiceType: textOf(sale.invoiceType) || 'B2C',
    customerGstin: textOf(sale.customerGstin),
    items: items as PrintableBill['items'],
    totals: { itemNetSum, extraDisc: readNumber(sale.globalDiscountAmt), net: readNumber(sale.grandTotal) },
    tender: {
      cashTendered: textOf(tender.cash),
      paymentModes: listOf(tender.modes),
      cashReturn: textOf(tender.cashReturn),
      creditAmount: textOf(tender.creditAmount),
    },
    tableDiscountMode,
  };
}

export function shiftSaleOfRecord(record: RecordedDocument, sellerGstin: string): ShiftSale {
  const document = buildPrintDocument(printableRecordedSale({ ...record.payload, invoiceNumber: record.number }), { gstin: sellerGstin }, {}, false)!;
  return shiftSaleOf(document, record.at);
}

// Store credit is money the customer keeps with the store, as credit on a bill is money owed.
const REFUND_GROUPS: Record<string, keyof AmountsByMode> = { cash: 'cash', upi: 'upi', card: 'card', store_credit: 'credit' };

export function shiftCreditNoteOf(record: RecordedDocument): ShiftCreditNote {
  const note = record.payload;
  const amount = toPaise(readNumber(note.grandTotal));
  // An exchange's credit note pays back only what its new bill left over; the rest settled that bill.
  const refunded = textOf(note.exchangeInvoiceNumber) ? toPaise(readNumber(note.refundAmount)) : amount;
  const refunds = noAmounts();
  refunds[REFUND_GROUPS[textOf(note.refundMode)] ?? 'cash'] += refunded;
  return {
    creditNoteNumber: record.number,
    createdAt: record.at,
    amount,
    lines: listOf(note.items).map((item) => ({
      taxRate: readNumber(item.taxRate),
      taxable: toPaise(readNumber(item.taxableValue)),
      cgst: toPaise(readNumber(item.cgst)),
      sgst: toPaise(readNumber(item.sgst)),
      igst: toPaise(readNumber(item.igst)),
    })),
    refunds,
  };
}

/** What the shift has issued so far in its store, from the terminal's record. */
export async function shiftDocumentsOf(shift: Shift, sellerGstin: string, p: Platform): Promise<ShiftDocuments> {
  const recorded = await recordedSince(shift.orgId, shift.openedAt, p);
  return {
    sales: recorded.sales.map((sale) => shiftSaleOfRecord(sale, sellerGstin)),
    creditNotes: recorded.creditNotes.map(shiftCreditNoteOf),
  };
}
