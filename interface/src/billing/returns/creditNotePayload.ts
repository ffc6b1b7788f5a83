// The credit note a return makes: the lines taken back with their share of the sale's invoiced
// figures, the totals of those shares, and the sale it reverses. What the billing service
// records, the queue uploads and the print shows.
import { returnShare } from '../../money/creditNoteShare';
import { breakupOfFigures, rupeesOf, type GstFigures } from '../../money/gstSplit';
import type { RefundMode, ReturnableSale } from './returnableSale';

export interface ReturnPick {
  lineNo: number;
  qty: number;
}

export interface CreditNoteItem {
  lineNo: number;
  name: string;
  hsn: string;
  variantId: string;
  qty: number;
  rate: number;
  taxRate: number;
  /** Credited, GST included, in rupees exact to the paisa; likewise the parts below. */
  amount: number;
  taxableValue: number;
  taxAmount: number;
  cgst: number;
  sgst: number;
  igst: number;
}

/** The sale it reverses, as the credit note names it. */
type ReversedSale = Pick<ReturnableSale,
  'invoiceNumber' | 'invoiceDate' | 'customerName' | 'customerPhone' | 'customerGstin' | 'invoiceType' | 'interState'>;

export interface CreditNotePayload extends ReversedSale {
  creditNoteNumber: string;
  refundMode: RefundMode;
  items: CreditNoteItem[];
  taxableValue: number;
  taxAmount: number;
  cgst: number;
  sgst: number;
  igst: number;
  grandTotal: number;
  /** The invoice of the new goods when the return is part of an exchange. */
  exchangeInvoiceNumber?: string;
  /** In an exchange: the part of the credit that settles that invoice, and what is refunded of the rest. */
  adjustedAmount?: number;
  refundAmount?: number;
}

/** What an exchange adds to its credit note. */
export type ExchangeFields = Pick<CreditNotePayload, 'exchangeInvoiceNumber' | 'adjustedAmount' | 'refundAmount'>;

export const NOTHING_TO_RETURN = 'Pick at least one line and the quantity to take back.';

function inRupees(figures: GstFigures) {
  return {
    amount: rupeesOf(figures.amount),
    taxableValue: rupeesOf(figures.taxable),
    taxAmount: rupeesOf(figures.tax),
    cgst: rupeesOf(figures.cgst),
    sgst: rupeesOf(figures.sgst),
    igst: rupeesOf(figures.igst),
  };
}

/**
 * The credit note for the picked quantities. Throws with the cashier's text when nothing is
 * picked, a line is not on the sale, or more is picked than is left of a line.
 */
export function buildCreditNote(sale: ReturnableSale, picks: readonly ReturnPick[], refundMode: RefundMode,
  creditNoteNumber: string): CreditNotePayload {
  const taken = picks.filter((pick) => pick.qty > 0);
  if (taken.length === 0) throw new Error(NOTHING_TO_RETURN);
  const items = taken.map((pick) => {
    const line = sale.lines.find((candidate) => candidate.lineNo === pick.lineNo);
    if (!line) throw new Error(`Bill ${sale.invoiceNumber} has no line ${pick.lineNo}.`);
    if (pick.qty > line.returnableQty) {
      throw new Error(`Only ${line.returnableQty} of ${line.name} can still be returned against invoice ${sale.invoiceNumber}.`);
    }
    const share = returnShare(line.sold, line.soldQty, line.returnedQty, pick.qty);
    return { line, share };
  });
  const breakup = breakupOfFigures(items.map(({ line }) => ({ amount: 0, taxRate: line.taxRate, hsn: line.hsn })), items.map(({ share }) => share));
  const { amount: grandTotal, ...totals } = inRupees(breakup.total);
  return {
    creditNoteNumber,
    invoiceNumber: sale.invoiceNumber,
    invoiceDate: sale.invoiceDate,
    customerName: sale.customerName,
    customerPhone: sale.customerPhone,
    customerGstin: sale.customerGstin,
    invoiceType: sale.invoiceType,
    interState: sale.interState,
    refundMode,
    items: items.map(({ line, share }, index) => ({
      lineNo: line.lineNo,
      name: line.name,
      hsn: line.hsn,
      variantId: line.variantId,
      qty: taken[index].qty,
      rate: line.rate,
      taxRate: line.taxRate,
      ...inRupees(share),
    })),
    ...totals,
    grandTotal,
  };
}
