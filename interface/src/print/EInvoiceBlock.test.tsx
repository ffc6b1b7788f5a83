// @vitest-environment jsdom
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render } from '@testing-library/react';
import { cartLine } from '../money/testCartLine';
import { AppTheme } from '../theme/AppTheme';
import { BillOfSupply, DetailedGstInvoice, StandardGstInvoice } from './A4Invoices';
import { DEFAULT_DIRECT_SETUP, directReceiptBytes } from './directReceipt';
import { headDots } from './escposReceipt';
import { qrMatrix } from './qrMatrix';
import { printedLines, readEscPos } from './testEscPos';
import { printableBill, printDocumentOf } from './testPrintableBill';
import { ThermalReceipt } from './ThermalReceipt';
import type { PrintDocument } from './printDocument';

afterEach(cleanup);

// A signed QR as the registration portal returns it: a JWT-like text of about 900 characters.
const BASE64URL = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
const signedQrCode = [
  'eyJhbGciOiJSUzI1NiIsImtpZCI6IkVEQzU3REUxMzU4QjMwMEJBOUY3OTM0MEE2Njk2ODMxRjNDODUwNDciLCJ0eXAiOiJKV1QifQ',
  Array.from({ length: 560 }, (_, i) => BASE64URL[(i * 37 + 11) % 64]).join(''),
  Array.from({ length: 342 }, (_, i) => BASE64URL[(i * 53 + 5) % 64]).join(''),
].join('.');
const eInvoice = {
  irn: 'a5c12dca80e743321740b001fd70953e8738d109865d28ba4013750f2046f229',
  ackNo: '112010036563310',
  ackDate: '2026-01-05 10:15:00',
  signedQrCode,
};
const registered = () => printDocumentOf({ ...printableBill([cartLine({ rate: 1180, taxRate: 18 })], { invoiceType: 'B2B' }), ...eInvoice });

const layouts: [string, (document: PrintDocument) => React.ReactElement][] = [
  ['receipt', (document) => <ThermalReceipt document={document} paper="58mm" />],
  ['standard A4', (document) => <StandardGstInvoice document={document} />],
  ['detailed A4', (document) => <DetailedGstInvoice document={document} />],
  ['bill of supply', (document) => <BillOfSupply document={document} />],
];

describe('the e-invoice details of a registered bill', () => {
  it.each(layouts)('print on the %s with the QR of the signed text as given', (_layout, layout) => {
    const { getByTestId } = render(<AppTheme>{layout(registered())}</AppTheme>);
    const block = getByTestId('e-invoice');
    expect(block.textContent).toContain(`IRN: ${eInvoice.irn}`);
    expect(block.textContent).toContain(`Ack No.: ${eInvoice.ackNo}`);
    expect(block.textContent).toContain(`Ack Date: ${eInvoice.ackDate}`);
    expect(block.querySelector('svg')?.getAttribute('data-qr-text')).toBe(signedQrCode);
  });

  it.each(layouts)('are left off the %s of a bill without an IRN', (_layout, layout) => {
    const { queryByTestId } = render(<AppTheme>{layout(printDocumentOf(printableBill([cartLine()], { invoiceType: 'B2B' })))}</AppTheme>);
    expect(queryByTestId('e-invoice')).toBeNull();
  });

  it.each([32, 48] as const)('print on the direct receipt of %i columns, with the notes, and a QR that fits the head', (columns) => {
    const document = { ...registered(), notes: 'Bill DRAFT-9 was saved again as MFH-1204.' };
    const events = readEscPos(directReceiptBytes(document, { ...DEFAULT_DIRECT_SETUP, mode: 'direct', columns, printQr: false }));
    const text = printedLines(events).map((line) => line.text).join('\n');
    expect(text).toContain(`IRN:\n${eInvoice.irn.slice(0, columns)}`);
    expect(text.replace(/\n/g, '')).toContain(`IRN:${eInvoice.irn}`);
    expect(text).toContain(`Ack No.: ${eInvoice.ackNo}`);
    expect(text).toContain(`Ack Date: ${eInvoice.ackDate}`);
    expect(text.replace(/\n/g, ' ')).toContain('Bill DRAFT-9 was saved again as MFH-1204.');
    const qrs = events.filter((event) => event.kind === 'qr');
    expect(qrs.map((qr) => qr.payload)).toEqual([signedQrCode]);
    const [qr] = qrs;
    expect((qrMatrix(signedQrCode).size + 8) * (qr.kind === 'qr' ? qr.moduleDots : 0)).toBeLessThanOrEqual(headDots(columns));
  });

  it('draws a QR that a reader decodes to exactly the signed text', () => {
    // The drawn squares as a bitmap, four pixels a module inside a four-module quiet zone.
    const { size, dark } = qrMatrix(signedQrCode);
    const scale = 4;
    const side = (size + 8) * scale;
    const rows: string[] = [];
    for (let y = 0; y < side; y += 1) {
      const row: string[] = [];
      for (let x = 0; x < side; x += 1) {
        const [r, c] = [Math.floor(y / scale) - 4, Math.floor(x / scale) - 4];
        row.push(r >= 0 && c >= 0 && r < size && c < size && dark[r * size + c] ? '1' : '0');
      }
      rows.push(row.join(' '));
    }
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tavorin-einvoice-qr-'));
    try {
      const file = path.join(folder, 'qr.pbm');
      fs.writeFileSync(file, `P1\n${side} ${side}\n${rows.join('\n')}\n`);
      const read = execFileSync('zbarimg', ['--raw', '-q', file], { encoding: 'utf8' });
      expect(read.replace(/\n$/, '')).toBe(signedQrCode);
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
});
