// The figures of a shift, as an X report shows them while the shift runs and a Z report fixes
// them when it closes. Records in, figures out: the same records always give the same report.
import { noAmounts, paymentModes, type AmountsByMode, type CashMovement, type ShiftCreditNote, type ShiftSale, type TaxedLine } from './shiftRecords';

/** How many documents of a kind, and the numbers of the first and the last issued. */
export interface DocumentRun {
  count: number;
  first: string;
  last: string;
}

/** GST of one rate, by head, as the documents printed it. */
export interface GstRateRow {
  taxRate: number;
  taxable: number;
  cgst: number;
  sgst: number;
  igst: number;
  tax: number;
}

export interface ShiftReport {
  bills: DocumentRun;
  creditNotes: DocumentRun;
  gross: number;
  discount: number;
  net: number;
  /** GST of the bills, by rate, lowest rate first. */
  gstByRate: GstRateRow[];
  /** GST given back by the credit notes, by rate. */
  returnGstByRate: GstRateRow[];
  payments: AmountsByMode;
  /** The credit notes' total. */
  returns: number;
  refunds: AmountsByMode;
  /** Net sales less returns. */
  netAfterReturns: number;
  float: number;
  cashIn: number;
  cashOut: number;
  /** Float + cash sales − cash refunds + cash in − cash out. */
  expectedCash: number;
}

export interface ShiftActivity {
  float: number;
  sales: readonly ShiftSale[];
  creditNotes: readonly ShiftCreditNote[];
  cashMovements: readonly CashMovement[];
}

function documentRun<T extends { createdAt: string }>(documents: readonly T[], numberOf: (document: T) => string): DocumentRun {
  if (documents.length === 0) return { count: 0, first: '', last: '' };
  // Issue order is time order; numbers from the online series and the device's own range do
  // not sort as text.
  const inOrder = [...documents].sort((a, b) => (a.createdAt < b.createdAt ? -1 : a.createdAt > b.createdAt ? 1 : 0));
  return { count: documents.length, first: numberOf(inOrder[0]), last: numberOf(inOrder[inOrder.length - 1]) };
}

function gstByRate(lines: readonly TaxedLine[]): GstRateRow[] {
  const rows = new Map<number, GstRateRow>();
  for (const line of lines) {
    let row = rows.get(line.taxRate);
    if (!row) {
      row = { taxRate: line.taxRate, taxable: 0, cgst: 0, sgst: 0, igst: 0, tax: 0 };
      rows.set(line.taxRate, row);
    }
    row.taxable += line.taxable;
    row.cgst += line.cgst;
    row.sgst += line.sgst;
    row.igst += line.igst;
    row.tax += line.cgst + line.sgst + line.igst;
  }
  return [...rows.values()].sort((a, b) => a.taxRate - b.taxRate);
}

function sumByMode(amounts: readonly AmountsByMode[]): AmountsByMode {
  const sum = noAmounts();
  for (const amount of amounts) for (const mode of paymentModes) sum[mode] += amount[mode];
  return sum;
}

function total<T>(items: readonly T[], amount: (item: T) => number): number {
  return items.reduce((sum, item) => sum + amount(item), 0);
}

export function shiftReport(activity: ShiftActivity): ShiftReport {
  const { float, sales, creditNotes, cashMovements } = activity;
  const payments = sumByMode(sales.map((sale) => sale.payments));
  const refunds = sumByMode(creditNotes.map((note) => note.refunds));
  const net = total(sales, (sale) => sale.net);
  const returns = total(creditNotes, (note) => note.amount);
  const cashIn = total(cashMovements, (movement) => (movement.kind === 'in' ? movement.amount : 0));
  const cashOut = total(cashMovements, (movement) => (movement.kind === 'out' ? movement.amount : 0));
  return {
    bills: documentRun(sales, (sale) => sale.invoiceNumber),
    creditNotes: documentRun(creditNotes, (note) => note.creditNoteNumber),
    gross: total(sales, (sale) => sale.gross),
    discount: total(sales, (sale) => sale.discount),
    net,
    gstByRate: gstByRate(sales.flatMap((sale) => sale.lines)),
    returnGstByRate: gstByRate(creditNotes.flatMap((note) => note.lines)),
    payments,
    returns,
    refunds,
    netAfterReturns: net - returns,
    float,
    cashIn,
    cashOut,
    expectedCash: float + payments.cash - refunds.cash + cashIn - cashOut,
  };
}
