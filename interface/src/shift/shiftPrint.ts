// The counter's shift documents on paper: the X report, the Z report and the slip of a cash
// movement, each a title, the shift it belongs to and titled rows of label and amount, the same
// on a receipt roll, on A4 and on a receipt printer driven with ESC/POS.
import { rupeesOf } from '../money/gstSplit';
import { moneyText } from '../print/printNumbers';
import { rowText, wrapText, type ReceiptLine } from '../print/receiptLines';
import { reportSections, zReportSections, type ReportRow, type ReportSection } from './reportRows';
import type { CashMovement } from './shiftRecords';
import type { ShiftReport } from './shiftReport';
import type { ZReportRecord } from './shiftStore';
import { indiaDateTime } from './zReportList';

export interface ShiftPrint {
  title: string;
  /** Names the PDF copy in the terminal's folder of printed documents. */
  number: string;
  heading: ReportRow[];
  sections: ReportSection[];
}

/** The shift a document belongs to, as printed at its head. */
export interface PrintedShift {
  storeName: string;
  deviceId: string;
  cashierName: string;
  openedAt: string;
}

function headingOf(shift: PrintedShift, more: ReportRow[]): ReportRow[] {
  return [
    { label: 'Store', value: shift.storeName },
    { label: 'Terminal', value: shift.deviceId },
    { label: 'Cashier', value: shift.cashierName },
    { label: 'Opened', value: indiaDateTime(shift.openedAt) },
    ...more,
  ];
}

/** A file name part from a time stamp: its digits. */
function stampDigits(stamp: string): string {
  return stamp.replace(/\D/g, '').slice(0, 14);
}

export function xReportPrint(report: ShiftReport, shift: PrintedShift, printedAt: string): ShiftPrint {
  return {
    title: 'X REPORT',
    number: `X-${stampDigits(printedAt)}`,
    heading: headingOf(shift, [{ label: 'Printed', value: indiaDateTime(printedAt) }]),
    sections: reportSections(report),
  };
}

export function zReportPrint(zReport: ZReportRecord, storeName: string): ShiftPrint {
  return {
    title: `Z REPORT ${zReport.zNumber}`,
    number: `Z-${zReport.zNumber}`,
    heading: headingOf({ ...zReport, storeName }, [{ label: 'Closed', value: indiaDateTime(zReport.closedAt) }]),
    sections: zReportSections(zReport),
  };
}

export function cashSlipPrint(movement: CashMovement, shift: PrintedShift): ShiftPrint {
  return {
    title: movement.kind === 'in' ? 'CASH IN' : 'CASH OUT',
    number: `CASH-${stampDigits(movement.createdAt)}`,
    heading: headingOf(shift, [{ label: 'At', value: indiaDateTime(movement.createdAt) }]),
    sections: [{
      title: movement.kind === 'in' ? 'Cash into the drawer' : 'Cash out of the drawer',
      rows: [{ label: 'Amount', value: moneyText(rupeesOf(movement.amount)) }, { label: 'Reason', value: movement.reason }],
    }],
  };
}

/**
 * The document as lines of the receipt printer's columns. No printer code page holds "₹", so
 * rupees are written as `rupee` says.
 */
export function shiftReceiptLines(print: ShiftPrint, { columns, rupee }: { columns: number; rupee: string }): ReceiptLine[] {
  const text = (line: string, bold = false): ReceiptLine => ({ kind: 'text', text: line, align: 'left', bold, size: 1 });
  const rows = (list: readonly ReportRow[]) => list.flatMap((row) => rowText(row.label, row.value.replaceAll('₹', rupee), columns).map((line) => text(line)));
  return [
    ...wrapText(print.title, Math.floor(columns / 2)).map((line): ReceiptLine => ({ kind: 'text', text: line, align: 'center', bold: true, size: 2 })),
    { kind: 'rule', style: 'double' },
    ...rows(print.heading),
    ...print.sections.flatMap((section): ReceiptLine[] => [
      { kind: 'rule', style: 'single' },
      ...wrapText(section.title, columns).map((line) => text(line, true)),
      ...rows(section.rows),
    ]),
    { kind: 'rule', style: 'double' },
  ];
}
