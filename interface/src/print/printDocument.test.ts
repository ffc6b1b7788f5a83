import { describe, expect, it } from 'vitest';
import type { PaymentMode } from '../money/cartLine';
import { cartLine } from '../money/testCartLine';
import { dueDate, printedBillDate } from './printDates';
import { buildPrintDocument } from './printDocument';
import { printableBill, printDocumentOf as build } from './testPrintableBill';

const shirt = cartLine({ id: 'a', name: 'Shirt', rate: 1180, qty: 1, taxRate: 18, hsn: '6109' });
const jeans = cartLine({ id: 'b', name: 'Jeans', rate: 1050, qty: 2, taxRate: 5, hsn: '6203' });

describe('build print document', () => {
  it('gives none without a bill', () => {
    expect(buildPrintDocument(null, null, {}, false)).toBeNull();
  });

  it('a B2B bill within the seller\'s state: one tax group per rate, CGST and SGST halves adding up to the tax', () => {
    const document = build(printableBill([shirt, jeans, cartLine({ id: 'c', rate: 99, taxRate: 5, hsn: '6109' })], { invoiceType: 'B2B' }), { gstin: '27ABCDE1234F1Z5' });
    expect(document.meta).toMatchObject({
      docTitle: 'TAX INVOICE', isB2B: true, showTaxTable: true, isReturnDoc: false, invoiceType: 'B2B',
      interState: false, placeOfSupply: { stateCode: '27', stateName: 'Maharashtra' },
    });
    expect(document.taxGroups).toEqual([
      { rate: 5, taxable: 2094.29, totalTax: 104.71, cgst: 52.36, sgst: 52.35, igst: 0 },
      { rate: 18, taxable: 1000, totalTax: 180, cgst: 90, sgst: 90, igst: 0 },
    ]);
    expect(document.totals).toMatchObject({
      subtotal: 3379, extraDisc: 0, missingAdjustment: 0, totalTaxable: 3094.29, totalTax: 284.71,
      totalCgst: 142.36, totalSgst: 142.35, totalIgst: 0, totalQty: 4, netTotal: 3379,
      amountInWords: 'Three Thousand Three Hundred Seventy Nine Rupees',
    });
  });

  it.each([
    ['a B2B buyer in another state', 'B2B', '27ABCDE1234F1Z5', '29AAGCR4375J1ZU', true, '29'],
    ['a retail buyer without a GSTIN, in the store\'s state', 'B2C', '29AAGCR4375J1ZU', '', false, '29'],
    ['a seller whose state is not known', 'B2B', '', '29AAGCR4375J1ZU', false, '29'],
  ])('%s decides the tax heads', (_case, invoiceType, sellerGstin, buyerGstin, interState, stateCode) => {
    const bill = { ...printableBill([shirt, jeans], { invoiceType }), customerGstin: buyerGstin };
    const document = build(bill, { gstin: sellerGstin });
    expect(document.meta).toMatchObject({ interState, placeOfSupply: { stateCode } });
    const heads = document.taxGroups.map(({ cgst, sgst, igst }) => ({ cgst, sgst, igst }));
    expect(heads).toEqual(interState ? [{ cgst: 0, sgst: 0, igst: 100 }, { cgst: 0, sgst: 0, igst: 180 }] : [{ cgst: 50, sgst: 50, igst: 0 }, { cgst: 90, sgst: 90, igst: 0 }]);
  });

  it('a B2C bill hides the tax table', () => {
    expect(build(printableBill([shirt])).meta).toMatchObject({ docTitle: 'RETAIL INVOICE', isB2B: false, showTaxTable: false });
  });

  it.each([['B2C', 'EXCHANGE / RETURN'], ['B2B', 'TAX CREDIT/DEBIT NOTE']])('a %s bill with a returned line is titled %s', (invoiceType, title) => {
    const returned = cartLine({ id: 'r', rate: 590, qty: -1, taxRate: 18, unit: 'PCS' });
    const document = build(printableBill([jeans, returned], { invoiceType }));
    expect(document.meta).toMatchObject({ docTitle: title, isReturnDoc: true });
    expect(document.items[1]).toMatchObject({ amount: -590, taxAmt: -90, qtyLabel: '1 PCS', isReturn: true });
    expect(document.totals.totalQty).toBe(3);
  });

  it('spreads the extra discount over the lines while the subtotal stays before it', () => {
    const document = build(printableBill([cartLine({ rate: 600, taxRate: 5 }), cartLine({ rate: 400, taxRate: 12 })], { extraDiscount: 100 }));
    expect(document.items.map((item) => item.amount)).toEqual([540, 360]);
    expect(document.totals).toMatchObject({ subtotal: 1000, extraDisc: 100, netTotal: 900, missingAdjustment: 0 });
    expect(document.totals.totalTaxable + document.totals.totalTax).toBeCloseTo(900, 9);
  });

  describe('reconciliation with the saved net', () => {
    it('a rupee discount on a returned line: the print lowers the refund, the bill raised it', () => {
      const returned = cartLine({ id: 'r', rate: 590, qty: -2, discountValue: 100 });
      const bill = printableBill([cartLine({ rate: 2000 }), returned]);
      expect(bill.totals?.net).toBe(720);
      const { totals } = build(bill);
      expect(totals).toMatchObject({ subtotal: 920, netTotal: 720, missingAdjustment: -200 });
    });

    it('a net payable floored at 0', () => {
      const { totals } = build(printableBill([cartLine({ rate: 500, qty: -1 })]));
      expect(totals).toMatchObject({ subtotal: -500, netTotal: 0, missingAdjustment: 500, amountInWords: 'Zero Rupees' });
    });

    it('an extra discount beyond the item net sum prints what was applied, the lines at nothing', () => {
      const { items, totals } = build(printableBill([cartLine({ rate: 500, taxRate: 18 }), cartLine({ rate: 500 })], { extraDiscount: 1200 }));
      expect(items.map((item) => [item.amount, item.taxAmt])).toEqual([[0, 0], [0, 0]]);
      expect(totals).toMatchObject({ subtotal: 1000, extraDisc: 1000, netTotal: 0, missingAdjustment: 0, totalTax: 0 });
    });
  });

  it('sums tax per HSN code and rate: numeric codes first by value, the rest as first met', () => {
    const lines = [
      cartLine({ hsn: '', rate: 105, taxRate: 5 }),
      cartLine({ hsn: '6109', rate: 118, taxRate: 18 }),
      cartLine({ hsn: '0401', rate: 100, taxRate: 0 }),
      cartLine({ hsn: '3004', rate: 112, taxRate: 12 }),
      cartLine({ hsn: '6109', rate: 105, taxRate: 5 }),
    ];
    const summary = build(printableBill(lines)).hsnTaxSummary;
    expect(summary.map((row) => `${row.hsn}@${row.taxRate}`)).toEqual(['3004@12', '6109@5', '6109@18', 'NA@5', '0401@0']);
    // One code at two rates is one row per rate; within the state CGST and SGST, no IGST.
    expect(summary[1]).toEqual({ hsn: '6109', taxRate: 5, igstRate: 5, cgstRate: 2.5, sgstRate: 2.5, taxableValue: 100, igstAmt: 0, cgstAmt: 2.5, sgstAmt: 2.5, totalTax: 5 });
    expect(summary[2]).toEqual({ hsn: '6109', taxRate: 18, igstRate: 18, cgstRate: 9, sgstRate: 9, taxableValue: 100, igstAmt: 0, cgstAmt: 9, sgstAmt: 9, totalTax: 18 });
  });

  it('sums what was received and reads the balance texts as numbers', () => {
    const modes: PaymentMode[] = [{ id: 1, mode: 'UPI', amount: '500' }, { id: 2, mode: 'Card', amount: '' }];
    const document = build(printableBill([shirt], { cash: '1000', modes }));
    expect(document.totals).toMatchObject({ receivedAmount: 1500, balanceDue: 0, cashReturn: 320 });
    expect(document.tender).toEqual({ cashTendered: '1000', paymentModes: modes, cashReturn: '320.00', creditAmount: '0.00' });
  });

  it('carries the UPI payment link of the bill when the store has a UPI id', () => {
    const bill = { ...printableBill([shirt, shirt]), invoiceNumber: 'S1/26 #7' };
    const link = (organization: object | null) => buildPrintDocument(bill, organization, {}, false)!.meta.upiLink;
    expect(link({ upiId: ' shop@okicici ', upiPayeeName: 'Sharma & Sons' }))
      .toBe('upi://pay?pa=shop%40okicici&pn=Sharma%20%26%20Sons&am=2360.00&cu=INR&tn=S1%2F26%20%237&tr=S1%2F26%20%237');
    // Without a payee name the UPI id names the payee; without an id there is no link.
    expect(new URL(link({ upiId: 'shop@okicici' })).searchParams.get('pn')).toBe('shop@okicici');
    for (const organization of [null, { upiId: '' }, { upiId: '   ', upiPayeeName: 'Sharma' }]) expect(link(organization)).toBe('');
    expect(buildPrintDocument({ ...bill, totals: { net: 1.005 } }, { upiId: 'a@b' }, {}, false)!.meta.upiLink).toContain('am=1.01&');
  });

  it('passes seller, buyer and preferences on, and fills what is missing', () => {
    const organization = { name: 'Sharma Garments', address: '12 MG Road\nPune', phone: '020 2345 6789', gstin: '27ABCDE1234F1Z5', salesTerms: 'No exchange after 7 days.' };
    const bill = { ...printableBill([shirt]), customerName: 'Asha', customerAddress: 'Flat 4, Baner', notes: 'Gift wrap' };
    const document = buildPrintDocument(bill, organization, { copyLabel: 'DUPLICATE', showAmountInWords: false }, false)!;
    expect(document.seller).toEqual({ name: 'Sharma Garments', address: '12 MG Road\nPune', phone: '020 2345 6789', gstin: '27ABCDE1234F1Z5', logoUrl: '' });
    expect(document.buyer).toMatchObject({ name: 'Asha', address: 'Flat 4, Baner', shipToAddress: 'Flat 4, Baner' });
    expect(document).toMatchObject({ terms: 'No exchange after 7 days.', notes: 'Gift wrap', meta: { copyLabel: 'DUPLICATE', showAmountInWords: false } });

    const bare = buildPrintDocument({}, null, { copyLabel: '' }, true, new Date(2026, 0, 31))!;
    expect(bare.meta).toEqual({
      invoiceNumber: '', date: '31/01/2026', dueDate: '02/03/2026', copyLabel: 'ORIGINAL FOR RECIPIENT', duplicate: false, docTitle: 'RETAIL INVOICE',
      invoiceType: 'B2C', isReturnDoc: false, isB2B: false, showTaxTable: false, showAmountInWords: true,
      placeOfSupply: { stateCode: '', stateName: '' }, interState: false, upiLink: '', againstInvoice: null,
    });
    expect(bare.seller.name).toBe('YOUR BUSINESS NAME');
    expect(bare.buyer).toEqual({ name: 'Walk-in Customer', phone: 'N/A', gstin: '', address: '', shipToAddress: '' });
    expect(bare).toMatchObject({ items: [], taxGroups: [], hsnTaxSummary: [], terms: 'Goods once sold cannot be returned or exchanged.', notes: '' });
    expect(bare.tender).toEqual({ cashTendered: '', paymentModes: [], cashReturn: '', creditAmount: '' });
  });
});

describe('printed dates', () => {
  it.each([
    ['5/1/2026', '05/01/2026'],
    ['15/12/2025', '15/12/2025'],
    ['', '10/06/2026'],
    ['2026-01-05', '2026-01-05'],
  ])('the bill date %j prints as %s', (billDate, printed) => {
    expect(printedBillDate(billDate, new Date(2026, 5, 10))).toBe(printed);
  });
});

describe('due date', () => {
  const today = new Date(2026, 5, 10);
  it.each([
    ['31/1/2026', '02/03/2026'],
    ['5/1/2026', '04/02/2026'],
    ['16/12/2026', '15/01/2027'],
    ['1/2/2028', '02/03/2028'],
    ['', '10/07/2026'],
    ['2026-01-05', ''],
    ['31/2/2026', ''],
    ['5/13/2026', ''],
  ])('of %s is %s', (billDate, due) => {
    expect(dueDate(billDate, today)).toBe(due);
  });
});
