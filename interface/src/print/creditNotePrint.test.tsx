// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render } from '@testing-library/react';
import { AppTheme } from '../theme/AppTheme';
import { DetailedGstInvoice, StandardGstInvoice } from './A4Invoices';
import type { PrintableBill, PrintDocument } from './printDocument';
import { receiptLines } from './receiptLines';
import { printDocumentOf } from './testPrintableBill';
import { ThermalReceipt } from './ThermalReceipt';

afterEach(cleanup);

const seller = { name: 'Sharma Garments', gstin: '27ABCDE1234F1Z5', upiId: 'sharma@okbank' };

// One shirt of a B2B sale across a state border, credited at its share of the sale: the heads
// are the sale's (IGST), though the buyer's GSTIN here would make it intra-state today.
function creditNote(fields: Partial<PrintableBill> = {}): PrintableBill {
  return {
    invoiceNumber: 'CN-MFH-7', invoiceType: 'B2B', customerName: 'Mehta Traders', customerGstin: '27AAGCB7383J1Z4', date: '6/1/2026',
    items: [{
      name: 'Linen Shirt', hsn: '6205', qty: 1, rate: 1180, taxRate: 18,
      credited: { amount: 1180, taxableValue: 1000, taxAmount: 180, cgst: 0, sgst: 0, igst: 180 },
    }],
    totals: { itemNetSum: 1180, extraDisc: 0, net: 1180 },
    creditNote: { againstInvoiceNumber: 'MFH-1001', againstInvoiceDate: '2026-01-05T06:30:00.000Z', interState: true },
    ...fields,
  };
}

const layouts: [string, (document: PrintDocument) => React.ReactElement][] = [
  ['thermal receipt', (document) => <ThermalReceipt document={document} paper="80mm" />],
  ['standard A4', (document) => <StandardGstInvoice document={document} />],
  ['detailed A4', (document) => <DetailedGstInvoice document={document} />],
];

describe('a credit note in print', () => {
  it('carries the sale\'s tax heads and names the invoice it reverses, without a payment QR', () => {
    const document = printDocumentOf(creditNote(), seller);
    expect(document.meta).toMatchObject({
      docTitle: 'CREDIT NOTE', interState: true, upiLink: '', againstInvoice: { number: 'MFH-1001', date: '05/01/2026' },
    });
    expect(document.totals).toMatchObject({ totalTaxable: 1000, totalTax: 180, totalIgst: 180, totalCgst: 0, netTotal: 1180, amountInWords: expect.stringContaining('One Thousand One Hundred Eighty') });
    expect(document.hsnTaxSummary).toEqual([expect.objectContaining({ hsn: '6205', taxableValue: 1000, igstAmt: 180, cgstAmt: 0 })]);
  });

  it.each(layouts)('prints on the %s as CREDIT NOTE against its invoice, with its number as a barcode', (_name, layout) => {
    const { container, getByTestId } = render(<AppTheme>{layout(printDocumentOf(creditNote(), seller))}</AppTheme>);
    expect(container.textContent).toContain('CREDIT NOTE');
    expect(getByTestId('against-invoice').textContent).toBe('Against Invoice No. MFH-1001 dated 05/01/2026');
    expect(container.querySelector('[data-barcode-text]')?.getAttribute('data-barcode-text')).toBe('CN-MFH-7');
    expect(container.querySelector('[data-qr-text^="upi:"]')).toBeNull();
  });

  it('prints DUPLICATE on a reprint and the against line on the direct receipt', () => {
    const document = printDocumentOf(creditNote({ duplicate: true }), seller);
    const texts = receiptLines(document, { columns: 48, rupee: 'Rs.' }).flatMap((line) => (line.kind === 'text' ? [line.text.trim()] : []));
    expect(texts).toEqual(expect.arrayContaining(['CREDIT NOTE', 'Against Invoice No. MFH-1001 dated 05/01/2026', 'DUPLICATE']));
  });

  it('prints an invoice\'s number as a barcode too', () => {
    const { container } = render(<AppTheme><ThermalReceipt document={printDocumentOf({ ...creditNote(), creditNote: null, invoiceNumber: 'MFH-1001' }, seller)} paper="58mm" /></AppTheme>);
    expect(container.querySelector('[data-barcode-text]')?.getAttribute('data-barcode-text')).toBe('MFH-1001');
  });
});
