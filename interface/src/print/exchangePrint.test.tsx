// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render } from '@testing-library/react';
import { AppTheme } from '../theme/AppTheme';
import { exchangeDifference } from '../money/exchangeDifference';
import { cartLine } from '../money/testCartLine';
import { StandardGstInvoice } from './A4Invoices';
import { DEFAULT_DIRECT_SETUP, directReceiptLines } from './directReceipt';
import { ExchangeSlip } from './ExchangeSlip';
import type { PrintableBill, PrintDocument } from './printDocument';
import { printableBill, printDocumentOf } from './testPrintableBill';
import { ThermalReceipt } from './ThermalReceipt';

afterEach(cleanup);

// A kurta of 1,249.50 billed against a shirt of 899 taken back: 350.50 to pay.
function exchangeBill(invoiceNet: number, credit: number, refundMode = 'Cash'): PrintableBill {
  const invoice = printableBill([cartLine({ name: 'Kurta', rate: invoiceNet, taxRate: 12 })], { cash: '' });
  const creditNote: PrintableBill = {
    invoiceNumber: 'CN-MFH-3', invoiceType: 'B2C', date: '5/1/2026',
    items: [{ name: 'Linen Shirt', qty: 1, rate: credit, taxRate: 5, credited: { amount: credit, taxableValue: 0, taxAmount: 0, cgst: 0, sgst: 0, igst: 0 } }],
    totals: { itemNetSum: credit, extraDisc: 0, net: credit },
    creditNote: { againstInvoiceNumber: 'MFH-1001', againstInvoiceDate: '2026-01-04T06:30:00.000Z', interState: false },
  };
  return { ...invoice, exchange: { creditNote, difference: exchangeDifference(invoiceNet, credit), refundMode } };
}

const slip = (document: PrintDocument, onA4: boolean) => (
  <AppTheme>
    <ExchangeSlip document={document} onA4={onA4}
      layout={(shown) => (onA4 ? <StandardGstInvoice document={shown} /> : <ThermalReceipt document={shown} paper="80mm" />)} />
  </AppTheme>
);

describe('an exchange in print', () => {
  it.each([['the receipt', false], ['A4', true]])('prints on %s the invoice, then the credit note against its sale, then the difference', (_name, onA4) => {
    const { container, getByTestId } = render(slip(printDocumentOf(exchangeBill(1249.5, 899)), onA4));
    const text = container.textContent ?? '';
    expect(text.indexOf('RETAIL INVOICE')).toBeGreaterThanOrEqual(0);
    expect(text.indexOf('CREDIT NOTE')).toBeGreaterThan(text.indexOf('RETAIL INVOICE'));
    expect(getByTestId('against-invoice').textContent).toBe('Against Invoice No. MFH-1001 dated 04/01/2026');
    expect([...container.querySelectorAll('[data-barcode-text]')].map((code) => code.getAttribute('data-barcode-text'))).toEqual(['INV-0042', 'CN-MFH-3']);
    expect(getByTestId('exchange-difference').textContent).toBe(
      'EXCHANGEInvoice INV-0042:₹1,249.50Less Credit Note CN-MFH-3:- ₹899.00Difference to pay:₹350.50');
  });

  it('marks both documents DUPLICATE on a copy of the slip', () => {
    const { getAllByTestId } = render(slip(printDocumentOf({ ...exchangeBill(1249.5, 899), duplicate: true }), false));
    expect(getAllByTestId('duplicate-mark')).toHaveLength(2);
  });

  it('says what is refunded, and how, when the credit is the larger', () => {
    const { getByTestId } = render(slip(printDocumentOf(exchangeBill(499.99, 2999, 'Store credit')), false));
    expect(getByTestId('exchange-difference').textContent).toContain('Difference to refund (Store credit):₹2,499.01');
  });

  it('prints both documents and the difference on a direct receipt', () => {
    const texts = directReceiptLines(printDocumentOf(exchangeBill(1249.5, 899)), DEFAULT_DIRECT_SETUP)
      .flatMap((line) => (line.kind === 'text' ? [line.text.trim()] : []));
    const at = (text: string) => texts.findIndex((line) => line.startsWith(text));
    expect(at('RETAIL INVOICE')).toBeGreaterThanOrEqual(0);
    expect(at('CREDIT NOTE')).toBeGreaterThan(at('RETAIL INVOICE'));
    expect(at('EXCHANGE')).toBeGreaterThan(at('CREDIT NOTE'));
    expect(texts.slice(at('EXCHANGE'))).toEqual(expect.arrayContaining([
      expect.stringMatching(/^Invoice INV-0042: +Rs\.1,249\.50$/), expect.stringMatching(/^Difference to pay: +Rs\.350\.50$/),
    ]));
  });
});
