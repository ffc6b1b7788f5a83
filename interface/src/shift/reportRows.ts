// A shift report as the cashier reads it: titled sections of label and amount, the same on
// screen, on the receipt and on A4. Amounts are written as printed documents write rupees.
import { rupeesOf } from '../money/gstSplit';
import { moneyText, plainNumberText } from '../print/printNumbers';
import { denominations } from './drawerCount';
import type { DocumentRun, GstRateRow, ShiftReport } from './shiftReport';
import { paymentModes, type AmountsByMode } from './shiftRecords';
import type { ZReportClosing } from './zReportPayload';

export interface ReportRow {
  label: string;
  value: string;
}

export interface ReportSection {
  title: string;
  rows: ReportRow[];
}

const MODE_NAMES: Record<(typeof paymentModes)[number], string> = { cash: 'Cash', card: 'Card', upi: 'UPI', credit: 'Credit' };

function money(paise: number): string {
  return moneyText(rupeesOf(paise));
}

function runRows(name: string, run: DocumentRun): ReportRow[] {
  const rows = [{ label: name, value: String(run.count) }];
  if (run.count > 0) rows.push({ label: 'First', value: run.first }, { label: 'Last', value: run.last });
  return rows;
}

function modeRows(amounts: AmountsByMode): ReportRow[] {
  return paymentModes.map((mode) => ({ label: MODE_NAMES[mode], value: money(amounts[mode]) }));
}

function gstRows(rows: readonly GstRateRow[]): ReportRow[] {
  return rows.flatMap((row) => {
    const rate = `GST ${plainNumberText(row.taxRate)}%`;
    const heads = row.igst !== 0 && row.cgst === 0 && row.sgst === 0
      ? [{ label: `${rate} IGST`, value: money(row.igst) }]
      : [
        { label: `${rate} CGST`, value: money(row.cgst) },
        { label: `${rate} SGST`, value: money(row.sgst) },
        ...(row.igst !== 0 ? [{ label: `${rate} IGST`, value: money(row.igst) }] : []),
      ];
    return [{ label: `${rate} taxable`, value: money(row.taxable) }, ...heads];
  });
}

export function reportSections(report: ShiftReport): ReportSection[] {
  return [
    { title: 'Documents', rows: [...runRows('Bills', report.bills), ...runRows('Credit notes', report.creditNotes)] },
    {
      title: 'Sales',
      rows: [
        { label: 'Gross', value: money(report.gross) },
        { label: 'Discounts', value: money(report.discount) },
        { label: 'Net', value: money(report.net) },
        { label: 'Returns', value: money(report.returns) },
        { label: 'Net after returns', value: money(report.netAfterReturns) },
      ],
    },
    { title: 'GST on sales', rows: gstRows(report.gstByRate) },
    { title: 'GST on returns', rows: gstRows(report.returnGstByRate) },
    { title: 'Payments', rows: modeRows(report.payments) },
    { title: 'Refunds', rows: modeRows(report.refunds) },
    {
      title: 'Cash drawer',
      rows: [
        { label: 'Opening cash', value: money(report.float) },
        { label: 'Cash sales', value: money(report.payments.cash) },
        { label: 'Cash refunds', value: money(-report.refunds.cash) },
        { label: 'Cash in', value: money(report.cashIn) },
        { label: 'Cash out', value: money(-report.cashOut) },
        { label: 'Expected cash', value: money(report.expectedCash) },
      ],
    },
  ].filter((section) => section.rows.length > 0);
}

/** The drawer as counted and what it says against the expected cash. */
export function countSection(closing: Pick<ZReportClosing, 'count' | 'countedCash' | 'expectedCash' | 'difference' | 'differenceReason'>): ReportSection {
  const pieces = denominations
    .filter((denomination) => (closing.count[denomination.key] ?? 0) > 0)
    .map((denomination) => {
      const pieces = closing.count[denomination.key] ?? 0;
      return { label: `${money(denomination.value)} ${denomination.kind} × ${pieces}`, value: money(denomination.value * pieces) };
    });
  const { difference } = closing;
  const verdict = difference === 0 ? 'Matches' : difference < 0 ? 'Short' : 'Over';
  return {
    title: 'Counted cash',
    rows: [
      ...pieces,
      { label: 'Counted cash', value: money(closing.countedCash) },
      { label: 'Expected cash', value: money(closing.expectedCash) },
      { label: `Difference (${verdict})`, value: money(difference) },
      ...(closing.differenceReason ? [{ label: 'Reason', value: closing.differenceReason }] : []),
    ],
  };
}

/** A Z report whole: the shift's figures, then the drawer as counted. */
export function zReportSections(closing: ZReportClosing): ReportSection[] {
  return [...reportSections(closing.report), countSection(closing)];
}
