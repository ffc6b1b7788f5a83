// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import type { ComponentType } from 'react';
import { cartLine } from '../money/testCartLine';
import { AppTheme } from '../theme/AppTheme';
import { BillOfSupply, DetailedGstInvoice, StandardGstInvoice, type A4InvoiceProps } from './A4Invoices';
import type { PrintableBill, PrintDocument } from './printDocument';
import { printableBill, printDocumentOf } from './testPrintableBill';
import { tableRows } from './testTables';

afterEach(cleanup);

const layouts: [string, ComponentType<A4InvoiceProps>][] = [
  ['standard', StandardGstInvoice],
  ['bill of supply', BillOfSupply],
  ['detailed', DetailedGstInvoice],
];

const seller = { name: 'Sharma Garments', address: '12 MG Road\nPune', phone: '020 2345 6789', gstin: '27ABCDE1234F1Z5', logoUrl: 'logo.png', salesTerms: 'No exchange\nafter 7 days.' };
const shirt = cartLine({ id: 'a', name: 'Shirt', rate: 1180, qty: 1, taxRate: 18, hsn: '6109', size: '-', color: '-', unit: 'PCS' });
const jeans = cartLine({ id: 'b', name: 'Jeans', rate: 1050, qty: 2, taxRate: 5, hsn: '6203', discountValue: 100, size: '-', color: '-', unit: 'PCS' });
const socks = cartLine({ id: 'c', name: 'Socks', rate: 100, qty: 1, taxRate: 0, hsn: '', size: '-', color: '-', unit: 'PCS' });

function b2bBill(): PrintableBill {
  return {
    ...printableBill([shirt, jeans, socks], { invoiceType: 'B2B', cash: '3000' }),
    customerName: 'Mehta Traders',
    customerPhone: '9820012345',
    customerAddress: 'Plot 7, MIDC\nBhosari',
  };
}

function show(Layout: ComponentType<A4InvoiceProps>, document: PrintDocument) {
  return render(<AppTheme><Layout document={document} /></AppTheme>);
}

const tables = (container: HTMLElement) => [...container.querySelectorAll('table')];
const keepLines = { normalizer: (text: string) => text };

describe('A4 invoices', () => {
  it.each(layouts)('%s prints the UPI payment QR of the bill when the store has a UPI id, and none without', (_, Layout) => {
    const document = printDocumentOf(b2bBill(), { ...seller, upiId: 'sharma@okaxis', upiPayeeName: 'Sharma Garments' });
    show(Layout, document);
    expect(screen.getByRole('img', { name: 'UPI payment QR' }).getAttribute('data-qr-text')).toBe(document.meta.upiLink);
    expect(document.meta.upiLink).toMatch(/^upi:\/\/pay\?pa=sharma%40okaxis&/);
    cleanup();
    show(Layout, printDocumentOf(b2bBill(), seller));
    expect(screen.queryByRole('img', { name: 'UPI payment QR' })).toBeNull();
  });

  it.each(layouts)('the %s layout marks a bill printed again DUPLICATE beside its copy label, and only that bill', (_name, Layout) => {
    const { container } = show(Layout, printDocumentOf({ ...b2bBill(), duplicate: true }, seller));
    expect(screen.getByTestId('duplicate-mark').textContent).toBe('DUPLICATE');
    expect(container.textContent).toContain('ORIGINAL FOR RECIPIENT');
    cleanup();
    show(Layout, printDocumentOf(b2bBill(), seller));
    expect(screen.queryByTestId('duplicate-mark')).toBeNull();
  });

  it.each(layouts)('the %s layout renders nothing without a print document', (_name, Layout) => {
    expect(render(<Layout document={null} />).container.innerHTML).toBe('');
  });

  it('the standard tax invoice: seller, buyer, invoice details, 8 item columns with totals, per-rate rows and words', () => {
    const { container } = show(StandardGstInvoice, printDocumentOf(b2bBill(), seller, { copyLabel: 'DUPLICATE' }, true));

    expect(container.querySelector('img')?.getAttribute('src')).toBe('logo.png');
    for (const text of ['Sharma Garments', '12 MG Road\nPune', 'Mobile: 020 2345 6789', 'GSTIN: 27ABCDE1234F1Z5', 'TAX INVOICE', 'DUPLICATE']) {
      expect(screen.getByText(text, keepLines)).toBeTruthy();
    }
    const [billTo, items, footer] = tables(container);
    expect(billTo.textContent).toBe(
      'Bill ToInvoice Details' +
        'Mehta TradersPlot 7, MIDC\nBhosariGSTIN: 27AAPFU0939F1ZVMobile: 9820012345' +
        'Invoice No.INV-0042Invoice Date05/01/2026Due Date04/02/2026Place of Supply: Maharashtra (27)Shipping AddressPlot 7, MIDC\nBhosari',
    );
    expect(tableRows(items)).toEqual([
      ['S.No.', 'Items', 'HSN', 'Qty.', 'Rate', 'Disc.', 'Tax', 'Amount'],
      ['1', 'Shirt', '6109', '1 PCS', '1,180.00', '-', '180.00(18%)', '1,180.00'],
      ['2', 'Jeans', '6203', '2 PCS', '1,050.00', '100.00(5%)', '95.24(5%)', '2,000.00'],
      ['3', 'Socks', '-', '1 PCS', '100.00', '-', '-', '100.00'],
      ['TOTAL', '₹100.00', '₹275.24', '₹3,280.00'],
    ]);
    expect(items.querySelector('tr:last-child td')?.getAttribute('colspan')).toBe('5');
    expect(tableRows(footer)).toEqual([
      ['Taxable Amount', '₹3,004.76'],
      ['CGST @2.5%', '₹47.62'],
      ['SGST @2.5%', '₹47.62'],
      ['CGST @9%', '₹90.00'],
      ['SGST @9%', '₹90.00'],
      ['Total Amount', '₹3,280.00'],
      ['Received Amount', '₹3,000.00'],
      ['Total Amount (in words)Three Thousand Two Hundred Eighty Rupees'],
    ]);
    expect(screen.getByText('No exchange\nafter 7 days.', keepLines)).toBeTruthy();
    expect(screen.queryByText('Tax Summary')).toBeNull();
  });

  it('the bill of supply: 6 item columns without HSN or tax, and no per-rate rows', () => {
    const { container } = show(BillOfSupply, printDocumentOf(b2bBill(), seller));
    expect(screen.getByText('BILL OF SUPPLY')).toBeTruthy();
    expect(screen.queryByText(/Place of Supply/)).toBeNull();
    const [, items, footer] = tables(container);
    expect(tableRows(items)[0]).toEqual(['S.No.', 'Items', 'Qty.', 'Rate', 'Disc.', 'Amount']);
    expect(tableRows(items)[2]).toEqual(['2', 'JeansPCS | 6203', '2 PCS', '1,050.00', '100.00(5%)', '2,000.00']);
    expect(tableRows(items).at(-1)).toEqual(['TOTAL', '₹100.00', '₹3,280.00']);
    expect(items.querySelector('tr:last-child td')?.getAttribute('colspan')).toBe('4');
    expect(tableRows(footer).map((row) => row[0])).toEqual(['Taxable Amount', 'Total Amount', 'Received Amount', expect.stringContaining('in words')]);
  });

  it('the detailed invoice within the state: an HSN summary row per code and rate with CGST and SGST, a rate-0 row showing dashes', () => {
    const bill = printableBill([shirt, jeans, socks, cartLine({ id: 'd', name: 'Vest', rate: 99, taxRate: 5, hsn: '6109' })], { invoiceType: 'B2B' });
    const { container } = show(DetailedGstInvoice, printDocumentOf(bill, seller));
    expect(screen.getByText('TAX INVOICE')).toBeTruthy();
    expect(screen.getByText('Tax Summary')).toBeTruthy();
    const [, items, summary, footer] = tables(container);
    expect(tableRows(items)[0]).toHaveLength(8);
    expect(tableRows(summary)).toEqual([
      ['HSN/SAC', 'Taxable Value', 'CGST Rate', 'CGST Amount', 'SGST Rate', 'SGST Amount', 'Total Tax Amount'],
      ['6109', '₹94.29', '2.5%', '₹2.36', '2.5%', '₹2.35', '₹4.71'],
      ['6109', '₹1,000.00', '9%', '₹90.00', '9%', '₹90.00', '₹180.00'],
      ['6203', '₹1,904.76', '2.5%', '₹47.62', '2.5%', '₹47.62', '₹95.24'],
      ['NA', '₹100.00', '-', '₹0.00', '-', '₹0.00', '₹0.00'],
      ['Total', '₹3,099.05', '', '₹139.98', '', '₹139.97', '₹279.95'],
    ]);
    expect(tableRows(footer).slice(1, 5)).toEqual([['CGST @2.5%', '₹49.98'], ['SGST @2.5%', '₹49.97'], ['CGST @9%', '₹90.00'], ['SGST @9%', '₹90.00']]);
  });

  it('the detailed invoice to another state: IGST only, on the summary and in the footer', () => {
    const bill = { ...b2bBill(), customerGstin: '29AAGCR4375J1ZU' };
    const { container } = show(DetailedGstInvoice, printDocumentOf(bill, seller));
    expect(screen.getByText('Place of Supply: Karnataka (29)')).toBeTruthy();
    const [, , summary, footer] = tables(container);
    expect(tableRows(summary)).toEqual([
      ['HSN/SAC', 'Taxable Value', 'IGST Rate', 'IGST Amount', 'Total Tax Amount'],
      ['6109', '₹1,000.00', '18%', '₹180.00', '₹180.00'],
      ['6203', '₹1,904.76', '5%', '₹95.24', '₹95.24'],
      ['NA', '₹100.00', '-', '₹0.00', '₹0.00'],
      ['Total', '₹3,004.76', '', '₹275.24', '₹275.24'],
    ]);
    expect(tableRows(footer).slice(1, 3)).toEqual([['IGST @5%', '₹95.24'], ['IGST @18%', '₹180.00']]);
    expect(footer.textContent).not.toMatch(/CGST|SGST/);
  });

  it('the detailed invoice of a bill without lines keeps the heading but has no summary table', () => {
    const { container } = show(DetailedGstInvoice, printDocumentOf(printableBill([])));
    expect(screen.getByText('Tax Summary')).toBeTruthy();
    expect(tables(container)).toHaveLength(3);
  });

  it.each([
    ['B2C', StandardGstInvoice, 'EXCHANGE / RETURN'],
    ['B2B', StandardGstInvoice, 'TAX CREDIT/DEBIT NOTE'],
    ['B2B', DetailedGstInvoice, 'TAX CREDIT/DEBIT NOTE'],
    ['B2C', BillOfSupply, 'RETURN / EXCHANGE NOTE'],
    ['B2B', BillOfSupply, 'RETURN / EXCHANGE NOTE'],
  ])('a %s return bill is titled on its layout as %#: %s', (invoiceType, Layout, title) => {
    const returned = cartLine({ id: 'r', name: 'Kurta', rate: 590, qty: -2, taxRate: 18, discountValue: 10, size: '-', color: '-', unit: 'PCS' });
    show(Layout, printDocumentOf(printableBill([jeans, returned], { invoiceType })));
    expect(screen.getByText(title)).toBeTruthy();
  });

  it('a returned line: a dash for its negative tax with the rate below, a positive discount, a negative amount', () => {
    const returned = cartLine({ id: 'r', name: 'Kurta', rate: 590, qty: -2, taxRate: 18, discountValue: 10, size: '-', color: '-', unit: 'PCS' });
    const { container } = show(StandardGstInvoice, printDocumentOf(printableBill([jeans, returned])));
    expect(tableRows(tables(container)[1])[2]).toEqual(['2', 'KurtaPCS | 6205', '6205', '2 PCS', '590.00', '10.00(1%)', '-(18%)', '-1,170.00']);
  });

  it('a bill all at 0 % GST: dashes in every tax cell without a rate, and no tax rows', () => {
    const { container } = show(StandardGstInvoice, printDocumentOf(printableBill([socks, cartLine({ id: 'd', rate: 50, qty: 3 })])));
    const [, items, footer] = tables(container);
    expect(tableRows(items).slice(1, -1).map((row) => row[6])).toEqual(['-', '-']);
    expect(footer.textContent).not.toMatch(/GST @/);
  });

  it('a 12.5 % discount shows its rounded percentage below the amount', () => {
    const bill = printableBill([cartLine({ rate: 200, qty: 2, discountValue: 12.5 })], { mode: 'percent' });
    const { container } = show(StandardGstInvoice, printDocumentOf(bill));
    expect(tableRows(tables(container)[1])[1][5]).toBe('50.00(13%)');
  });

  it.each(layouts)('the %s layout writes the amount in words unless the preferences turn it off', (_name, Layout) => {
    show(Layout, printDocumentOf(printableBill([shirt]), null, {}));
    expect(screen.getByText('One Thousand One Hundred Eighty Rupees')).toBeTruthy();
    cleanup();
    show(Layout, printDocumentOf(printableBill([shirt]), null, { showAmountInWords: false }));
    expect(screen.queryByText('Total Amount (in words)')).toBeNull();
    expect(screen.queryByText('One Thousand One Hundred Eighty Rupees')).toBeNull();
  });

  it('a retail bill shows the GSTIN the buyer gave, and the bill date as due date when none can be worked out', () => {
    const bill = { ...printableBill([shirt]), customerGstin: '27AAPFU0939F1ZV', date: '2026-01-05' };
    show(StandardGstInvoice, printDocumentOf(bill));
    expect(screen.getByText('GSTIN: 27AAPFU0939F1ZV')).toBeTruthy();
    expect(screen.getByText('Due Date').nextElementSibling?.textContent).toBe('2026-01-05');
    expect(screen.queryByText('Shipping Address')).toBeNull();
  });

  it('notes come before the terms; without notes the footer starts with the terms', () => {
    const { container } = show(BillOfSupply, printDocumentOf({ ...printableBill([shirt]), notes: 'Deliver on Monday' }));
    const footerText = () => tables(container).at(-1)!.parentElement!.previousElementSibling!.textContent;
    expect(footerText()).toBe('NotesDeliver on MondayTerms and ConditionsGoods once sold cannot be returned or exchanged.');
    cleanup();
    const plain = show(BillOfSupply, printDocumentOf(printableBill([shirt]))).container;
    expect(tables(plain).at(-1)!.parentElement!.previousElementSibling!.textContent).toMatch(/^Terms and Conditions/);
  });
});
