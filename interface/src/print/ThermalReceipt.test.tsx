// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen, within } from '@testing-library/react';
import type { PaymentMode } from '../money/cartLine';
import { cartLine } from '../money/testCartLine';
import { AppTheme } from '../theme/AppTheme';
import type { PrintDocument } from './printDocument';
import { printableBill, printDocumentOf } from './testPrintableBill';
import { ThermalReceipt } from './ThermalReceipt';
import type { ReceiptPaper } from './receiptPaper';

afterEach(cleanup);

const seller = { name: 'Sharma Garments', address: '12 MG Road\nPune', phone: '020 2345 6789', gstin: '27ABCDE1234F1Z5', logoUrl: 'logo.png', salesTerms: 'No exchange\nafter 7 days.' };
const shirt = cartLine({ id: 'a', name: 'Shirt', rate: 1180, qty: 1, taxRate: 18, hsn: '6109', unit: 'PCS', sku: 'SH-1' });
const jeans = cartLine({ id: 'b', name: 'Jeans', rate: 1050, qty: 2, taxRate: 5, hsn: '6203', discountValue: 100 });
const socks = cartLine({ id: 'c', name: 'Socks', rate: 100, qty: 1, taxRate: 0 });

function receipt(document: PrintDocument, paper: ReceiptPaper = '80mm') {
  return render(<AppTheme><ThermalReceipt document={document} paper={paper} /></AppTheme>);
}

/** Each item's lines: name (with description), then its figures piece by piece. */
function itemLines(container: HTMLElement): string[][] {
  return [...container.querySelectorAll('[data-testid="receipt-item"]')].map((item) => [
    [...item.children].slice(0, -1).map((part) => part.textContent).join(' | '),
    ...[...item.lastElementChild!.children].map((piece) => piece.textContent ?? ''),
  ]);
}

/** The element holding exactly this text, figures in their own pieces included. */
function wholeText(text: string): HTMLElement {
  return screen.getByText((_, element) => element?.textContent === text && [...element.children].every((child) => child.textContent !== text));
}

/** Each GST rate group's figures, piece by piece. */
function taxGroupLines(container: HTMLElement): string[][] {
  return [...container.querySelectorAll('[data-testid="receipt-tax-group"]')].map((group) => [...group.children].map((piece) => piece.textContent ?? ''));
}

/** The label and value of the row whose label is `label`. */
function row(label: string): string[] {
  const labelElement = screen.getByText(label);
  return [...labelElement.parentElement!.children].map((part) => part.textContent ?? '');
}

describe('thermal receipt', () => {
  it.each(['80mm', '58mm'] as const)('on %s, prints the UPI payment QR of the bill at the end when the store has a UPI id', (paper) => {
    const document = printDocumentOf(printableBill([shirt, socks]), { ...seller, upiId: 'sharma@okaxis' });
    receipt(document, paper);
    expect(screen.getByRole('img', { name: 'UPI payment QR' }).getAttribute('data-qr-text')).toBe(document.meta.upiLink);
    expect(screen.getByText('Scan to pay with UPI')).toBeTruthy();
    cleanup();
    receipt(printDocumentOf(printableBill([shirt, socks]), seller), paper);
    expect(screen.queryByRole('img', { name: 'UPI payment QR' })).toBeNull();
  });

  it.each(['80mm', '58mm'] as const)('on %s, a bill printed again is marked DUPLICATE under its title, and only that bill', (paper) => {
    const bill = printableBill([shirt, socks]);
    receipt(printDocumentOf({ ...bill, duplicate: true }, seller), paper);
    expect(screen.getByTestId('duplicate-mark').textContent).toBe('DUPLICATE');
    cleanup();
    receipt(printDocumentOf(bill, seller), paper);
    expect(screen.queryByTestId('duplicate-mark')).toBeNull();
  });

  it('renders nothing without a print document', () => {
    const { container } = render(<ThermalReceipt document={null} paper="80mm" />);
    expect(container.innerHTML).toBe('');
  });

  it('a B2B tax invoice: shop header, buyer GSTIN, lines, totals, one GST row per rate with 0 % included', () => {
    const bill = { ...printableBill([shirt, jeans, socks], { invoiceType: 'B2B' }), customerName: 'Mehta Traders', customerPhone: '9820012345' };
    const { container } = receipt(printDocumentOf(bill, seller));

    expect(container.querySelector('img')?.getAttribute('src')).toBe('logo.png');
    for (const text of ['Sharma Garments', '12 MG Road\nPune', 'Ph: 020 2345 6789', 'GSTIN : 27ABCDE1234F1Z5', 'TAX INVOICE']) {
      expect(screen.getByText(text, { normalizer: (value) => value })).toBeTruthy();
    }
    expect(screen.getByText('Mehta Traders').textContent).toBe('To: Mehta Traders');
    expect(screen.getByText('9820012345').textContent).toBe('Ph: 9820012345');
    expect(screen.getByText('27AAPFU0939F1ZV').textContent).toBe('GSTIN: 27AAPFU0939F1ZV');
    expect(screen.getByText('INV-0042').textContent).toBe('Inv: INV-0042');
    expect(screen.getByText('05/01/2026').textContent).toBe('Date: 05/01/2026');
    expect(screen.getByText('Place of Supply: Maharashtra (27)')).toBeTruthy();

    expect(itemLines(container)).toEqual([
      ['Shirt | PCS | SH-1 | 6109', '1 x 1,180.00', '1,180.00'],
      ['Jeans | 6203', '2 x 1,050.00', 'Disc -100.00', '2,000.00'],
      ['Socks | 6205', '1 x 100.00', '100.00'],
    ]);
    expect(screen.getByText('GST SUMMARY (Included in Net Price)')).toBeTruthy();
    expect(taxGroupLines(container)).toEqual([
      ['GST 0%', 'Taxable 100.00', 'CGST 0.00', 'SGST 0.00', 'Total 0.00'],
      ['GST 5%', 'Taxable 1,904.76', 'CGST 47.62', 'SGST 47.62', 'Total 95.24'],
      ['GST 18%', 'Taxable 1,000.00', 'CGST 90.00', 'SGST 90.00', 'Total 180.00'],
    ]);
    expect(row('Subtotal:')).toEqual(['Subtotal:', '₹3,280.00']);
    expect(wholeText('Total Qty: 4')).toBeTruthy();
    expect(wholeText('Net Payable: ₹3,280.00')).toBeTruthy();
    expect(row('Cash Paid:')).toEqual(['Cash Paid:', '₹3,280.00']);
    expect(screen.getByText('No exchange\nafter 7 days.', { normalizer: (value) => value })).toBeTruthy();
    expect(screen.getByText('Thank you for shopping with Sharma Garments!')).toBeTruthy();
    expect(screen.getByText('Visit Again')).toBeTruthy();
    for (const hidden of ['ORIGINAL FOR RECIPIENT', '04/02/2026', 'Three Thousand Two Hundred Eighty Rupees', 'Prior Bill Disc. Reversal:', 'Additional Discount:', 'Change Due:', 'Balance Due:']) {
      expect(screen.queryByText(hidden)).toBeNull();
    }
  });

  it('a B2B bill to another state: IGST in place of CGST and SGST', () => {
    const bill = { ...printableBill([shirt, cartLine({ id: 'd', name: 'Vest', rate: 99, taxRate: 5 })], { invoiceType: 'B2B' }), customerGstin: '29AAGCR4375J1ZU' };
    const { container } = receipt(printDocumentOf(bill, seller));
    expect(screen.getByText('Place of Supply: Karnataka (29)')).toBeTruthy();
    expect(taxGroupLines(container)).toEqual([
      ['GST 5%', 'Taxable 94.29', 'IGST 4.71', 'Total 4.71'],
      ['GST 18%', 'Taxable 1,000.00', 'IGST 180.00', 'Total 180.00'],
    ]);
  });

  it('a B2C bill shows neither the GST summary nor its rule, nor the GSTIN typed for the buyer', () => {
    const bill = { ...printableBill([shirt]), customerGstin: '27AAPFU0939F1ZV' };
    const { container } = receipt(printDocumentOf(bill));
    expect(taxGroupLines(container)).toEqual([]);
    expect(screen.queryByText(/GST SUMMARY/)).toBeNull();
    expect(screen.queryByText('27AAPFU0939F1ZV')).toBeNull();
    expect(screen.getAllByRole('separator')).toHaveLength(6);

    cleanup();
    receipt(printDocumentOf({ ...bill, invoiceType: 'B2B' }));
    expect(screen.getAllByRole('separator')).toHaveLength(7);
  });

  it('a B2B bill without a GSTIN has no GSTIN line for the buyer', () => {
    receipt(printDocumentOf({ ...printableBill([shirt], { invoiceType: 'B2B' }), customerGstin: '' }));
    expect(screen.queryByText('GSTIN:')).toBeNull();
  });

  it('a returned line: negative quantity and total, its positive rate, and the return title', () => {
    const returned = cartLine({ id: 'r', name: 'Kurta', rate: 590, qty: -1, taxRate: 18, sku: '-' });
    const { container } = receipt(printDocumentOf(printableBill([jeans, returned])));
    expect(itemLines(container)[1]).toEqual(['Kurta | 6205', '-1 x 590.00', '-590.00']);
    expect(screen.getByText('EXCHANGE / RETURN')).toBeTruthy();
    expect(wholeText('Total Qty: 3')).toBeTruthy();
  });

  it.each([
    ['equals the printed lines', 0, null],
    ['is 5 rupees above them', 5, '+ ₹5.00'],
    ['is 5 rupees below them', -5, '- ₹5.00'],
  ])('a saved net that %s', (_case, difference, shown) => {
    const bill = printableBill([shirt]);
    receipt(printDocumentOf({ ...bill, totals: { ...bill.totals, net: 1180 + difference } }));
    if (shown) expect(row('Prior Bill Disc. Reversal:')).toEqual(['Prior Bill Disc. Reversal:', shown]);
    else expect(screen.queryByText('Prior Bill Disc. Reversal:')).toBeNull();
  });

  it('an extra discount above the item total prints as applied, with no reversal', () => {
    receipt(printDocumentOf(printableBill([cartLine({ rate: 1000, taxRate: 5 })], { extraDiscount: 1200 })));
    expect(row('Additional Discount:')).toEqual(['Additional Discount:', '- ₹1,000.00']);
    expect(screen.queryByText('Prior Bill Disc. Reversal:')).toBeNull();
    expect(wholeText('Net Payable: ₹0.00')).toBeTruthy();
  });

  it('quantities print to three decimals at most, trailing zeros dropped', () => {
    const loose = (qty: number) => cartLine({ name: `Rice ${qty}`, rate: 60, qty, unit: 'KG' });
    const { container } = receipt(printDocumentOf(printableBill([loose(1.1), loose(2.2), loose(0.1255)])));
    expect(itemLines(container).map((lines) => lines[1])).toEqual(['1.1 x 60.00', '2.2 x 60.00', '0.126 x 60.00']);
    expect(wholeText('Total Qty: 3.426')).toBeTruthy();
  });

  it('an extra discount shows under the subtotal, which stays before it', () => {
    receipt(printDocumentOf(printableBill([shirt, jeans], { extraDiscount: 280 })));
    expect(row('Subtotal:')).toEqual(['Subtotal:', '₹3,180.00']);
    expect(row('Additional Discount:')).toEqual(['Additional Discount:', '- ₹280.00']);
    expect(wholeText('Net Payable: ₹2,900.00')).toBeTruthy();
  });

  it('payment modes without cash: one row per mode, no cash row, the balance due in red', () => {
    const modes: PaymentMode[] = [{ id: 1, mode: 'UPI', amount: '1000' }, { id: 2, mode: 'Card', amount: '100' }];
    receipt(printDocumentOf(printableBill([shirt], { cash: '', modes })));
    expect(screen.queryByText('Cash Paid:')).toBeNull();
    expect(screen.queryByText('Change Due:')).toBeNull();
    expect(row('UPI:')).toEqual(['UPI:', '₹1,000.00']);
    expect(row('Card:')).toEqual(['Card:', '₹100.00']);
    expect(row('Balance Due:')).toEqual(['Balance Due:', '₹80.00']);
    expect(getComputedStyle(screen.getByText('Balance Due:').parentElement!).color).toBe('rgb(255, 0, 0)');
  });

  it('cash over the net gives change; a typed 0 still shows as cash paid', () => {
    receipt(printDocumentOf(printableBill([shirt], { cash: '2000' })));
    expect(row('Change Due:')).toEqual(['Change Due:', '₹820.00']);
    cleanup();
    receipt(printDocumentOf(printableBill([shirt], { cash: '0', modes: [{ id: 1, mode: 'UPI', amount: '1180' }] })));
    expect(row('Cash Paid:')).toEqual(['Cash Paid:', '₹0.00']);
  });

  it('a seller without details: only the name and the title in the header; without settings a placeholder name', () => {
    const { container } = receipt(printDocumentOf(printableBill([shirt]), { name: 'Asha Stores' }));
    expect(container.querySelector('img')).toBeNull();
    expect(screen.queryByText(/^Ph: /)).toBeNull();
    expect(screen.queryByText(/^GSTIN : /)).toBeNull();
    const header = screen.getByText('Asha Stores').parentElement!;
    expect(header.textContent).toBe('Asha StoresRETAIL INVOICE');
    cleanup();
    receipt(printDocumentOf(printableBill([shirt])));
    expect(screen.getByText('YOUR BUSINESS NAME')).toBeTruthy();
    expect(screen.getByText('Goods once sold cannot be returned or exchanged.')).toBeTruthy();
  });

  it('prints the same receipt on both rolls, at the base text size of each', () => {
    const document = printDocumentOf(printableBill([shirt, jeans], { invoiceType: 'B2B' }), seller);
    const wide = receipt(document, '80mm').container.firstElementChild as HTMLElement;
    const narrow = receipt(document, '58mm').container.firstElementChild as HTMLElement;
    expect(narrow.textContent).toBe(wide.textContent);
    expect([getComputedStyle(wide).fontSize, getComputedStyle(narrow).fontSize]).toEqual(['12px', '10px']);
    // Only the quantity in the totals row has a size of its own.
    expect(getComputedStyle(within(narrow).getByText(/^Total Qty:/)).fontSize).toBe('16px');
  });
});
