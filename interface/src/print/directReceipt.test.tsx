// @vitest-environment jsdom
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { cleanup, render } from '@testing-library/react';
import { cartLine } from '../money/testCartLine';
import { createRawPrinterStandIn } from '../platform/testing/rawPrinterStandIn';
import { startNetworkPrinterListener, type NetworkPrinterListener } from '../platform/testing/networkPrinterListener';
import { AppTheme } from '../theme/AppTheme';
import { DEFAULT_DIRECT_SETUP, directReceiptBytes, directSetupOf, paidInCash, type DirectPrinterSetup } from './directReceipt';
import { numberText } from './printNumbers';
import type { PrintableBill } from './printDocument';
import { printableBill, printDocumentOf } from './testPrintableBill';
import { printedLines, readEscPos } from './testEscPos';
import { ThermalReceipt } from './ThermalReceipt';
import { code128Widths } from './code128';
import { headDots } from './escposReceipt';
import { readCode128 } from './testBarcodeReader';

const store = { name: 'Sharma Garments & Footwear Emporium', address: '12 MG Road, Shivajinagar\nPune 411005', phone: '020 2345 6789', gstin: '27ABCDE1234F1Z5', upiId: 'sharma@okaxis', upiPayeeName: 'Sharma Garments' };
// Three lines at two rates, one of them with a name far longer than any roll is wide.
const cart = [
  cartLine({ id: 'a', name: 'Slim Fit Stretchable Cotton Formal Shirt With Long Sleeves', rate: 1180, qty: 1, taxRate: 18, hsn: '6109' }),
  cartLine({ id: 'b', name: 'Jeans', rate: 1050, qty: 2, taxRate: 5, hsn: '6203', discountValue: 100 }),
  cartLine({ id: 'c', name: 'Belt', rate: 420, qty: 1, taxRate: 5, hsn: '4203' }),
];
const b2bCashBill = { ...printableBill(cart, { invoiceType: 'B2B', cash: '4000' }), invoiceNumber: 'S1/2026/00042' };
const direct = (fields: Partial<DirectPrinterSetup>): DirectPrinterSetup => ({ ...DEFAULT_DIRECT_SETUP, mode: 'direct', ...fields });

let printer: NetworkPrinterListener;
beforeAll(async () => { printer = await startNetworkPrinterListener(); });
afterAll(async () => { cleanup(); await printer.close(); });

describe('direct ESC/POS receipt', () => {
  it.each([32, 42, 48] as const)('sent to a network printer on %i columns, reads back as the page receipt of the same bill', async (columns) => {
    const document = printDocumentOf(b2bCashBill, store);
    const raw = createRawPrinterStandIn(() => [{ host: printer.host, port: printer.port }]);
    const before = printer.jobs.length;
    await raw.send({ host: printer.host, port: printer.port }, directReceiptBytes(document, direct({ columns })));
    const events = readEscPos((await printer.jobsReceived(before + 1))[before]);
    const lines = printedLines(events);

    for (const line of lines) expect(line.text.length * line.width, line.text).toBeLessThanOrEqual(columns);
    expect(lines.filter((line) => line.width === 2 && line.height === 2).map((line) => line.text).join(' ')).toContain('SHARMA GARMENTS');
    expect(lines.some((line) => line.font === 'B')).toBe(columns === 42);

    // Totals and tax heads as the page receipt shows them.
    const page = render(<AppTheme><ThermalReceipt document={document} paper="80mm" /></AppTheme>).container.textContent!;
    const text = lines.map((line) => line.text).join('\n');
    // In double size: on 32 columns the amount takes the line below its label.
    expect(lines.filter((line) => line.width === 2).map((line) => line.text.trim()).join(' '))
      .toContain(`Net Payable: Rs.${numberText(document.totals.netTotal)}`);
    expect(page).toContain(`Net Payable: ₹${numberText(document.totals.netTotal)}`);
    expect(page).toContain(`Subtotal:₹${numberText(document.totals.subtotal)}`);
    expect(text).toMatch(new RegExp(`Subtotal: +Rs\\.${numberText(document.totals.subtotal)}`));
    expect(document.taxGroups.map((group) => group.rate)).toEqual([5, 18]);
    for (const group of document.taxGroups) {
      for (const [head, amount] of [['Taxable', group.taxable], ['CGST', group.cgst], ['SGST', group.sgst], ['Total', group.totalTax]] as const) {
        expect(page).toContain(`${head} ${numberText(amount)}`);
        expect(text).toMatch(new RegExp(`  ${head} +${numberText(amount)}\\n`));
      }
    }
    expect(text).toContain('Cash Paid:');
    expect(text).not.toContain('₹');

    // The QR carries the bill's amount and number; the cash bill opens the drawer; the cut is last.
    const qr = events.find((event) => event.kind === 'qr');
    const link = new URL(qr!.kind === 'qr' ? qr!.payload : '');
    expect(link.protocol).toBe('upi:');
    expect(Object.fromEntries(link.searchParams)).toEqual({
      pa: 'sharma@okaxis', pn: 'Sharma Garments', am: document.totals.netTotal.toFixed(2), cu: 'INR', tn: 'S1/2026/00042', tr: 'S1/2026/00042',
    });
    // The bill's number as a Code 128 barcode (GS k, code set B) under the title, as wide as the
    // head takes it; drawn as the printer draws those bars, a scanner reads the number.
    const barcodes = events.filter((event) => event.kind === 'barcode');
    expect(barcodes).toEqual([expect.objectContaining({ symbology: 0x49, data: '{BS1/2026/00042' })]);
    const [code] = barcodes;
    expect(events.indexOf(code)).toBeLessThan(events.findIndex((event) => event.kind === 'line' && event.text.startsWith('To:')));
    const widths = code128Widths('S1/2026/00042')!;
    const moduleDots = code.kind === 'barcode' ? code.moduleDots : 0;
    expect(moduleDots).toBeGreaterThanOrEqual(2);
    expect((widths.reduce((sum, width) => sum + width, 0) + 8) * moduleDots).toBeLessThanOrEqual(headDots(columns));
    expect(readCode128(widths, moduleDots)).toBe('S1/2026/00042');
    expect(events.filter((event) => event.kind === 'pulse')).toEqual([{ kind: 'pulse', pin: 2 }]);
    expect(events.at(-1)).toEqual({ kind: 'cut' });
    expect(events.filter((event) => event.kind === 'cut')).toHaveLength(1);
    cleanup();
  });

  it('opens the drawer only when some of the bill was paid in cash, on the pin of the setup', () => {
    const pulses = (bill: PrintableBill, setup = direct({})) =>
      readEscPos(directReceiptBytes(printDocumentOf(bill, store), setup)).filter((event) => event.kind === 'pulse');
    const upiOnly = printableBill(cart, { cash: '', modes: [{ id: 1, mode: 'UPI', amount: '3600' }] });
    const partlyCash = printableBill(cart, { cash: '1000', modes: [{ id: 1, mode: 'Card', amount: '2600' }] });
    expect(pulses(upiOnly)).toEqual([]);
    expect(pulses(partlyCash, direct({ drawerPin: 5 }))).toEqual([{ kind: 'pulse', pin: 5 }]);
    expect(pulses({ ...partlyCash, duplicate: true })).toEqual([]);
    expect(paidInCash(printDocumentOf(printableBill(cart, { cash: '0' }), store).tender)).toBe(false);
  });

  it.each([
    ['a number Code 128 cannot write', 'बिल/42'],
    ['a number too long for the head', `S1/2026/${'0'.repeat(30)}42`],
  ])('prints %s as text only', (_case, invoiceNumber) => {
    const events = readEscPos(directReceiptBytes(printDocumentOf({ ...b2bCashBill, invoiceNumber }, store), direct({ columns: 32 })));
    expect(events.filter((event) => event.kind === 'barcode')).toEqual([]);
    expect(printedLines(events).some((line) => line.text.includes('Inv:'))).toBe(true);
  });

  it('leaves the QR out without a UPI id or when the setup turns it off', () => {
    const qrs = (organization: object, setup = direct({})) =>
      readEscPos(directReceiptBytes(printDocumentOf(b2bCashBill, organization), setup)).filter((event) => event.kind === 'qr');
    expect(qrs({ ...store, upiId: '' })).toEqual([]);
    expect(qrs(store, direct({ printQr: false }))).toEqual([]);
  });

  it('refuses a network printer the terminal settings do not name, and reports one that is unreachable', async () => {
    const raw = createRawPrinterStandIn(() => [{ host: '127.0.0.1', port: 9 }]);
    const bytes = directReceiptBytes(printDocumentOf(b2bCashBill, store), direct({}));
    await expect(raw.send({ host: printer.host, port: printer.port }, bytes)).rejects.toThrow(/not allowed/);
    await expect(raw.send({ host: '127.0.0.1', port: 9 }, bytes)).rejects.toThrow(/cannot be reached/);
  });

  it('reads a stored setup leniently', () => {
    expect(directSetupOf(null)).toEqual(DEFAULT_DIRECT_SETUP);
    expect(directSetupOf({ mode: 'direct', columns: 42, printAsImage: true, drawerPin: 5, printQr: false }))
      .toEqual({ mode: 'direct', columns: 42, printAsImage: true, drawerPin: 5, printQr: false });
    expect(directSetupOf({ mode: 'raw', columns: 40, drawerPin: 3 })).toEqual(DEFAULT_DIRECT_SETUP);
  });
});
