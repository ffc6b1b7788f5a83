// @vitest-environment jsdom
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { cleanup, render } from '@testing-library/react';
import { escPosReceipt } from '../print/escposReceipt';
import { PreviewFrame } from '../print/printFrame';
import { printedLines, readEscPos } from '../print/testEscPos';
import { createRawPrinterStandIn } from '../platform/testing/rawPrinterStandIn';
import { startNetworkPrinterListener, type NetworkPrinterListener } from '../platform/testing/networkPrinterListener';
import { AppTheme } from '../theme/AppTheme';
import { noAmounts } from './shiftRecords';
import { shiftReport } from './shiftReport';
import { cashSlipPrint, shiftReceiptLines, xReportPrint, zReportPrint, type ShiftPrint } from './shiftPrint';
import { ShiftPrintPage } from './ShiftPrintPage';
import { zReportClosing } from './zReportPayload';
import type { ZReportRecord } from './shiftStore';

// ₹2,000 opening cash; a cash bill of ₹1,050 at 5 % and a UPI bill of ₹599 at 12 %; ₹150 out
// for tea: ₹2,900 expected, ₹2,890 counted.
const report = shiftReport({
  float: 200000,
  sales: [
    {
      invoiceNumber: 'MFH-0101', createdAt: '2027-01-04T04:00:00.000Z', gross: 105000, discount: 0, net: 105000,
      lines: [{ taxRate: 5, taxable: 100000, cgst: 2500, sgst: 2500, igst: 0 }], payments: { ...noAmounts(), cash: 105000 },
    },
    {
      invoiceNumber: 'MFH-0102', createdAt: '2027-01-04T05:00:00.000Z', gross: 59900, discount: 0, net: 59900,
      lines: [{ taxRate: 12, taxable: 53482, cgst: 3209, sgst: 3209, igst: 0 }], payments: { ...noAmounts(), upi: 59900 },
    },
  ],
  creditNotes: [],
  cashMovements: [{ kind: 'out', amount: 15000, reason: 'Tea for the staff', createdAt: '2027-01-04T06:00:00.000Z' }],
});
const shift = { orgId: '3', moduleCode: 'POS_GARMENT', shiftId: 'shift-1', openedAt: '2027-01-04T03:30:00.000Z', cashierName: 'Asha', openingFloat: 200000 };
const zReport: ZReportRecord = {
  ...zReportClosing(shift, report, { note2000: 1, note500: 1, note200: 1, note100: 1, note50: 1, note20: 2 }, 'Change given short', '2027-01-04T12:40:00.000Z'),
  deviceId: 'till-7', zNumber: 3,
};
const printed = { storeName: 'Mehta Fashion House', deviceId: 'till-7', cashierName: 'Asha', openedAt: shift.openedAt };

const documents: [string, ShiftPrint, string[]][] = [
  ['the Z report', zReportPrint(zReport, 'Mehta Fashion House'), [
    'Z REPORT 3', 'Mehta Fashion House', 'till-7', 'Asha', '04/01/2027 09:00', '04/01/2027 18:10', 'MFH-0101', 'MFH-0102',
    'GST 5% CGST', 'GST 12% SGST', 'UPI', '₹599.00', 'Cash out', '₹-150.00', 'Expected cash', '₹2,900.00',
    '₹2,000.00 note × 1', 'Counted cash', '₹2,890.00', 'Difference (Short)', '₹-10.00', 'Change given short',
  ]],
  ['the X report', xReportPrint(report, printed, '2027-01-04T09:15:00.000Z'), ['X REPORT', '04/01/2027 14:45', 'Expected cash', '₹2,900.00']],
  ['a cash out slip', cashSlipPrint({ kind: 'out', amount: 15000, reason: 'Tea for the staff', createdAt: '2027-01-04T06:00:00.000Z' }, printed),
    ['CASH OUT', 'Cash out of the drawer', '₹150.00', 'Tea for the staff', '04/01/2027 11:30']],
];

let printer: NetworkPrinterListener;
beforeAll(async () => { printer = await startNetworkPrinterListener(); });
afterAll(async () => { cleanup(); await printer.close(); });

describe('shift documents in print', () => {
  it.each(documents)('%s prints every figure on the roll and on A4', (_name, print, texts) => {
    for (const paper of ['80mm', 'A4'] as const) {
      const page = render(<AppTheme><PreviewFrame paper={paper}><ShiftPrintPage print={print} /></PreviewFrame></AppTheme>).container.textContent!;
      for (const text of texts) expect(page, `${paper}: ${text}`).toContain(text);
      cleanup();
    }
  });

  it.each([32, 42, 48] as const)('the Z report sent to a network receipt printer on %i columns reads back line for line, in Rs.', async (columns) => {
    const print = zReportPrint(zReport, 'Mehta Fashion House');
    const lines = shiftReceiptLines(print, { columns, rupee: 'Rs.' });
    const raw = createRawPrinterStandIn(() => [{ host: printer.host, port: printer.port }]);
    const before = printer.jobs.length;
    await raw.send({ host: printer.host, port: printer.port }, escPosReceipt(lines, { columns, openDrawer: null }));
    const events = readEscPos((await printer.jobsReceived(before + 1))[before]);
    const read = printedLines(events);

    for (const line of read) expect(line.text.length * line.width, line.text).toBeLessThanOrEqual(columns);
    expect(read.find((line) => line.width === 2)?.text.trim()).toBe('Z REPORT 3');
    const text = read.map((line) => line.text).join('\n');
    expect(text).not.toContain('₹');
    expect(text).toMatch(/Expected cash +Rs\.2,900\.00/);
    expect(text).toMatch(/Difference \(Short\) +Rs\.-10\.00/);
    expect(text).toContain('Change given short');
    // A report hands no money over: the drawer stays shut.
    expect(events.some((event) => event.kind === 'pulse')).toBe(false);
  });
});
