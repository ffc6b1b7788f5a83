// A final sale as a return sees it: each line with what is left to return of it and the
// figures it was invoiced with, from the billing service's answer or this terminal's own
// record. Both hold the sale as the terminal sent it (lines with quantity, rate, discount
// and GST rate), so one reading serves both.
import { placeOfSupply, type GstFigures } from '../../money/gstSplit';
import { lineAmountBeforeSpread } from '../../money/lineSpread';
import { returnableQty, soldLineFigures } from '../../money/creditNoteShare';
import { readNumber } from '../../money/readNumber';

export type RefundMode = 'cash' | 'upi' | 'card' | 'store_credit';

export interface ReturnableLine {
  /** The line's place on the sale, from 1: credit notes name the line by it. */
  lineNo: number;
  name: string;
  hsn: string;
  variantId: string;
  rate: number;
  taxRate: number;
  soldQty: number;
  returnedQty: number;
  returnableQty: number;
  /** The line as its invoice printed it, in paise. */
  sold: GstFigures;
}

export interface ReturnableSale {
  invoiceNumber: string;
  /** When the sale was made, as an ISO time. */
  invoiceDate: string;
  customerName: string;
  customerPhone: string;
  customerGstin: string;
  invoiceType: string;
  /** As on the sale: IGST across a state border, CGST and SGST within. */
  interState: boolean;
  /** The refund modes the sale allows: cash and store credit always, and how it was paid. */
  refundModes: RefundMode[];
  lines: ReturnableLine[];
}

type Fields = Record<string, unknown>;

function objectOf(value: unknown): Fields {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Fields) : {};
}

function textOf(...values: unknown[]): string {
  for (const value of values) {
    if (typeof value === 'string' && value.trim() !== '' && value.trim() !== '-') return value.trim();
    if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  }
  return '';
}

function firstNumber(...values: unknown[]): number {
  const found = values.find((value) => value !== undefined && value !== null && value !== '');
  return readNumber(found);
}

/** UPI apps and cards paid for the sale can take the refund back; cash and store credit always can. */
function refundModesOf(sale: Fields): RefundMode[] {
  const modes = objectOf(sale.tender).modes;
  const paid = new Set((Array.isArray(modes) ? modes : []).map((mode) => textOf(objectOf(mode).mode).toUpperCase()));
  const choices: RefundMode[] = ['cash'];
  if (paid.has('UPI') || paid.has('PAYTM')) choices.push('upi');
  if (paid.has('CARD')) choices.push('card');
  choices.push('store_credit');
  return choices;
}

export interface SaleFacts {
  invoiceNumber: string;
  invoiceDate: string;
  /** The store's own GSTIN: with the buyer's, it tells the place of supply as on the sale. */
  sellerGstin: unknown;
}

/** The sale with each line's returns so far (by line number) taken off what is left to return. */
export function returnableSaleOf(sale: Fields, returned: ReadonlyMap<number, number>, facts: SaleFacts): ReturnableSale {
  const items = (Array.isArray(sale.items) ? sale.items : []).map(objectOf);
  const bill = { tableDiscountMode: sale.tableDiscountMode, totals: { itemNetSum: 0, extraDisc: firstNumber(sale.globalDiscountAmt) } };
  const lineAmounts = items.map((item) => ({ qty: firstNumber(item.qty, item.quantity), rate: firstNumber(item.rate, item.price), discountValue: item.discountValue }));
  bill.totals.itemNetSum = lineAmounts.reduce((sum, line) => sum + lineAmountBeforeSpread(line, bill).amount, 0);
  const customer = objectOf(sale.customer);
  const customerGstin = textOf(sale.customerGstin, customer.gstin);
  const interState = placeOfSupply(facts.sellerGstin, customerGstin).interState;
  return {
    invoiceNumber: facts.invoiceNumber,
    invoiceDate: facts.invoiceDate,
    customerName: textOf(sale.customerName, customer.name),
    customerPhone: textOf(sale.customerPhone, customer.phone),
    customerGstin,
    invoiceType: textOf(sale.invoiceType) || 'B2C',
    interState,
    refundModes: refundModesOf(sale),
    lines: items.map((item, index) => {
      const lineNo = index + 1;
      const { qty: soldQty, rate } = lineAmounts[index];
      const taxRate = readNumber(item.taxRate);
      const returnedQty = returned.get(lineNo) ?? 0;
      const product = objectOf(item.product);
      return {
        lineNo,
        name: textOf(item.name, product.name) || 'Unnamed Item',
        hsn: textOf(item.hsn, product.hsn, objectOf(item.moduleData).hsn),
        variantId: textOf(item.variantId, item.productVariantId),
        rate,
        taxRate,
        soldQty,
        returnedQty,
        returnableQty: returnableQty(soldQty, returnedQty),
        sold: soldLineFigures({ ...lineAmounts[index], taxRate }, bill, interState),
      };
    }),
  };
}
