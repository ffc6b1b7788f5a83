// The print document: everything a print layout shows, built from a saved bill, the
// organisation's settings and the print preferences. Layouts render this record and nothing
// else. Nothing here is rounded; rounding happens only when a layout writes a number.
import type { ExchangeDifference } from '../money/exchangeDifference';
import { placeOfSupply } from '../money/gstSplit';
import { readNumber } from '../money/readNumber';
import { amountInWords } from './amountInWords';
import { eInvoiceOf, type EInvoiceDetails, type EInvoiceFields } from './eInvoice';
import { dueDate, printedBillDate, printedDate } from './printDates';
import { lineAmountBeforeSpread, normaliseLine, textOf, type PrintableLine, type PrintItem } from './printItem';
import { upiPaymentLink } from './upiPayment';
import { taxSummary, type HsnSummaryRow, type TaxRateGroup } from './taxSummary';

export interface PrintablePaymentMode {
  mode?: unknown;
  amount?: unknown;
  /** The credit note that settled this part of an exchange's invoice. */
  creditNoteNumber?: unknown;
}

/** The bill the billing controller hands over after a final save. */
export interface PrintableBill extends EInvoiceFields {
  invoiceNumber?: unknown;
  /** "B2B" or "B2C". */
  invoiceType?: unknown;
  customerName?: unknown;
  customerPhone?: unknown;
  customerGstin?: unknown;
  customerAddress?: unknown;
  shipToAddress?: unknown;
  notes?: unknown;
  /** Short "en-IN" date of saving, such as 5/1/2026. */
  date?: unknown;
  items?: readonly PrintableLine[] | null;
  totals?: { itemNetSum?: unknown; extraDisc?: unknown; net?: unknown } | null;
  tender?: {
    cashTendered?: unknown;
    paymentModes?: readonly PrintablePaymentMode[] | null;
    cashReturn?: unknown;
    creditAmount?: unknown;
  } | null;
  /** "percent" when line discounts are percentages of the line gross; rupees otherwise. */
  tableDiscountMode?: unknown;
  /** True for a bill printed again: the copy is marked "DUPLICATE". */
  duplicate?: unknown;
  /** Set on a credit note: the invoice it reverses, and the heads of that sale. */
  creditNote?: CreditNoteFields | null;
  /** Set on the invoice of an exchange: its credit note, printed on the same slip, and the difference. */
  exchange?: PrintableExchange | null;
}

export interface PrintableExchange {
  creditNote: PrintableBill;
  difference: ExchangeDifference;
  /** How the rest of the credit is refunded, as the cashier reads it ("Cash"). */
  refundMode: string;
}

export interface CreditNoteFields {
  againstInvoiceNumber?: unknown;
  /** The sale's time, ISO. */
  againstInvoiceDate?: unknown;
  /** As on the sale: IGST when it crossed a state border. */
  interState?: unknown;
}

/** The seller's details among the organisation settings. */
export interface OrganizationSettings {
  name?: unknown;
  address?: unknown;
  phone?: unknown;
  gstin?: unknown;
  logoUrl?: unknown;
  salesTerms?: unknown;
  /** The store's UPI id (VPA) and the payee name a UPI app shows; no QR without the id. */
  upiId?: unknown;
  upiPayeeName?: unknown;
}

export interface PrintPreferences {
  copyLabel?: unknown;
  showAmountInWords?: unknown;
}

export interface PrintDocument {
  meta: {
    invoiceNumber: string;
    date: string;
    dueDate: string;
    copyLabel: string;
    /** A bill printed again, marked "DUPLICATE" on every layout. */
    duplicate: boolean;
    docTitle: string;
    invoiceType: string;
    isReturnDoc: boolean;
    isB2B: boolean;
    showTaxTable: boolean;
    showAmountInWords: boolean;
    /** Where the goods are supplied: the buyer's state, or the store's for a buyer without a GSTIN. */
    placeOfSupply: { stateCode: string; stateName: string };
    /** Inter-state supplies print IGST; supplies within the seller's state CGST and SGST. */
    interState: boolean;
    /** The UPI payment link of the bill's amount, printed as a QR code; empty without a UPI id. */
    upiLink: string;
    /** On a credit note, the invoice it reverses: its number and printed date. */
    againstInvoice: { number: string; date: string } | null;
  };
  seller: { name: string; address: string; phone: string; gstin: string; logoUrl: string };
  buyer: { name: string; phone: string; gstin: string; address: string; shipToAddress: string };
  items: PrintItem[];
  totals: {
    /** Line amounts after line discounts, before the extra discount is spread. */
    subtotal: number;
    /** The extra discount as applied: never more than the lines it was taken from. */
    extraDisc: number;
    /** The part of the saved net that the printed lines do not explain. */
    missingAdjustment: number;
    totalDiscount: number;
    totalTaxable: number;
    totalTax: number;
    /** The tax heads; those the place of supply does not charge are 0. */
    totalCgst: number;
    totalSgst: number;
    totalIgst: number;
    totalQty: number;
    netTotal: number;
    receivedAmount: number;
    balanceDue: number;
    cashReturn: number;
    amountInWords: string;
  };
  taxGroups: TaxRateGroup[];
  hsnTaxSummary: HsnSummaryRow[];
  tender: {
    cashTendered: string;
    paymentModes: PrintablePaymentMode[];
    cashReturn: string;
    creditAmount: string;
  };
  terms: string;
  notes: string;
  /** A registered B2B bill's IRN, acknowledgement and signed QR; null for others. */
  eInvoice: EInvoiceDetails | null;
  /** An exchange's credit note, printed after its invoice, and the difference, printed last. */
  exchange: { creditNote: PrintDocument; difference: ExchangeDifference; refundMode: string } | null;
}

export const DEFAULT_COPY_LABEL = 'ORIGINAL FOR RECIPIENT';
export const DEFAULT_SELLER_NAME = 'YOUR BUSINESS NAME';
export const DEFAULT_TERMS = 'Goods once sold cannot be returned or exchanged.';

/** The value's text, or the fallback when it has none. */
function textOr(value: unknown, fallback: string): string {
  return textOf(value) || fallback;
}

function sum<T>(values: readonly T[], part: (value: T) => number): number {
  return values.reduce((total, value) => total + part(value), 0);
}

/** A bill with any returned line prints as a credit note or an exchange, not as an invoice. */
export const CREDIT_NOTE_TITLE = 'CREDIT NOTE';

/** "Against Invoice No. MFH-1001 dated 05/01/2026", as a credit note names its sale. */
export function againstInvoiceText(against: { number: string; date: string }): string {
  return `Against Invoice No. ${against.number} dated ${against.date}`;
}

function againstInvoiceOf(creditNote: CreditNoteFields | null | undefined): { number: string; date: string } | null {
  if (!creditNote) return null;
  const date = new Date(textOf(creditNote.againstInvoiceDate));
  return { number: textOf(creditNote.againstInvoiceNumber), date: Number.isNaN(date.getTime()) ? textOf(creditNote.againstInvoiceDate) : printedDate(date) };
}

export function documentTitle(isB2B: boolean, isReturnDoc: boolean): string {
  if (isB2B) return isReturnDoc ? 'TAX CREDIT/DEBIT NOTE' : 'TAX INVOICE';
  return isReturnDoc ? 'EXCHANGE / RETURN' : 'RETAIL INVOICE';
}

/**
 * A discount beyond the item net sum leaves nothing to pay: only the item net sum of it was
 * taken off, and a print states that rather than the typed figure and a reversal of the rest.
 * A surcharge (a negative extra discount) stays as it is.
 */
function appliedExtraDiscount(extraDisc: number, itemNetSum: number): number {
  return extraDisc > 0 ? Math.min(extraDisc, Math.max(itemNetSum, 0)) : extraDisc;
}

/** `today` stands in for a bill without a date, for both the date and the due date. */
export function buildPrintDocument(
  bill: PrintableBill | null | undefined,
  organization: OrganizationSettings | null | undefined,
  preferences: PrintPreferences | null | undefined,
  garmentContext: boolean,
  today: Date = new Date(),
): PrintDocument | null {
  if (!bill) return null;
  const lines = bill.items ?? [];
  const items = lines.map((line, index) => normaliseLine(line, index, bill, garmentContext));
  const invoiceType = textOr(bill.invoiceType, 'B2C');
  const isB2B = invoiceType === 'B2B';
  const isReturnDoc = items.some((item) => item.isReturn);
  const billDate = textOf(bill.date);

  // A return's rupee discount lowers the refund here but raised it in the bill's own
  // arithmetic, which also never lets the net fall below 0; the adjustment is the part of the
  // saved net that the printed lines leave unexplained.
  const subtotal = sum(lines, (line) => lineAmountBeforeSpread(line, bill).amount);
  const extraDisc = appliedExtraDiscount(readNumber(bill.totals?.extraDisc), readNumber(bill.totals?.itemNetSum));
  const netTotal = readNumber(bill.totals?.net);
  const paymentModes = [...(bill.tender?.paymentModes ?? [])];
  const organizationText = (field: keyof OrganizationSettings) => textOf(organization?.[field]);
  const supply = placeOfSupply(organization?.gstin, bill.customerGstin);
  // A credit note keeps the heads of the sale it reverses, whatever the place of supply says today.
  const creditNote = bill.creditNote ?? null;
  const interState = creditNote ? creditNote.interState === true : supply.interState;
  const tax = taxSummary(items, interState);

  return {
    meta: {
      invoiceNumber: textOf(bill.invoiceNumber),
      date: printedBillDate(billDate, today),
      dueDate: dueDate(billDate, today),
      copyLabel: textOr(preferences?.copyLabel, DEFAULT_COPY_LABEL),
      duplicate: bill.duplicate === true,
      docTitle: creditNote ? CREDIT_NOTE_TITLE : documentTitle(isB2B, isReturnDoc),
      invoiceType,
      isReturnDoc,
      isB2B,
      showTaxTable: isB2B,
      showAmountInWords: preferences?.showAmountInWords !== false,
      placeOfSupply: { stateCode: supply.stateCode, stateName: supply.stateName },
      interState,
      // The money of a credit note goes to the customer: no payment QR.
      upiLink: creditNote ? '' : upiPaymentLink(organization, netTotal, textOf(bill.invoiceNumber)) ?? '',
      againstInvoice: againstInvoiceOf(creditNote),
    },
    seller: {
      name: textOr(organization?.name, DEFAULT_SELLER_NAME),
      address: organizationText('address'),
      phone: organizationText('phone'),
      gstin: organizationText('gstin'),
      logoUrl: organizationText('logoUrl'),
    },
    buyer: {
      name: textOr(bill.customerName, 'Walk-in Customer'),
      phone: textOr(bill.customerPhone, 'N/A'),
      gstin: textOf(bill.customerGstin),
      address: textOf(bill.customerAddress),
      shipToAddress: textOf(bill.shipToAddress) || textOf(bill.customerAddress),
    },
    items,
    totals: {
      subtotal,
      extraDisc,
      missingAdjustment: netTotal - (subtotal - extraDisc),
      totalDiscount: sum(items, (item) => item.discountAmt),
      totalTaxable: tax.total.taxable,
      totalTax: tax.total.totalTax,
      totalCgst: tax.total.cgst,
      totalSgst: tax.total.sgst,
      totalIgst: tax.total.igst,
      totalQty: sum(items, (item) => Math.abs(item.qty)),
      netTotal,
      receivedAmount: readNumber(bill.tender?.cashTendered) + sum(paymentModes, (mode) => readNumber(mode.amount)),
      balanceDue: readNumber(bill.tender?.creditAmount),
      cashReturn: readNumber(bill.tender?.cashReturn),
      amountInWords: amountInWords(netTotal),
    },
    taxGroups: tax.taxGroups,
    hsnTaxSummary: tax.hsnTaxSummary,
    tender: {
      cashTendered: textOf(bill.tender?.cashTendered),
      paymentModes,
      cashReturn: textOf(bill.tender?.cashReturn),
      creditAmount: textOf(bill.tender?.creditAmount),
    },
    terms: textOr(organization?.salesTerms, DEFAULT_TERMS),
    notes: textOf(bill.notes),
    eInvoice: eInvoiceOf(bill),
    exchange: exchangeOf(bill, organization, preferences, garmentContext, today),
  };
}

/** An exchange's credit note as printed on its invoice's slip: a copy of the slip marks both DUPLICATE. */
function exchangeOf(bill: PrintableBill, organization: OrganizationSettings | null | undefined,
  preferences: PrintPreferences | null | undefined, garmentContext: boolean, today: Date): PrintDocument['exchange'] {
  const exchange: PrintableExchange | null | undefined = bill.exchange;
  const creditNote = exchange && buildPrintDocument({ ...exchange.creditNote, exchange: null, duplicate: bill.duplicate === true },
    organization, preferences, garmentContext, today);
  return exchange && creditNote ? { creditNote, difference: exchange.difference, refundMode: exchange.refundMode } : null;
}
