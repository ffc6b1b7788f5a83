import { beforeEach, describe, expect, it } from 'vitest';
import { recordCreditNote, recordFinalSale } from '../cache/salesRecord';
import { forgetOpenedDatabases } from '../cache/localDatabase';
import { billTotals } from '../money/billTotals';
import type { CartLine, DiscountMode, PaymentMode } from '../money/cartLine';
import { cartLine } from '../money/testCartLine';
import { tenderBalance } from '../money/tender';
import { buildPrintDocument } from '../print/printDocument';
import { createTestPlatform, TEST_NOW } from '../platform/testing/testPlatform';
import { noAmounts } from './shiftRecords';
import { shiftDocumentsOf } from './shiftDocuments';
import { shiftSaleOf } from './shiftSaleOf';
import { openShift } from './shiftStore';

const maharashtraStore = '27AAPFU0939F1ZV';
const mode = (name: PaymentMode['mode'], amount: string): PaymentMode => ({ id: 1, mode: name, amount, confirmed: true });

interface Bill {
  cart: CartLine[];
  tableDiscountMode?: DiscountMode;
  globalDiscount?: string;
  globalDiscountType?: DiscountMode;
  cashTendered: string;
  paymentModes?: PaymentMode[];
  customerGstin?: string;
}

/** The sale as the billing screen saves it, and the print document its bill printed. */
function saved(invoiceNumber: string, bill: Bill) {
  const tableDiscountMode = bill.tableDiscountMode ?? 'amount';
  const globalDiscountType = bill.globalDiscountType ?? 'amount';
  const paymentModes = bill.paymentModes ?? [];
  const totals = billTotals(bill.cart, tableDiscountMode, bill.globalDiscount ?? '', globalDiscountType);
  const customerGstin = bill.customerGstin ?? '';
  const invoiceType = customerGstin ? 'B2B' : 'B2C';
  const tender = { cashTendered: bill.cashTendered, paymentModes, ...tenderBalance(totals.net, bill.cashTendered, paymentModes) };
  // The fields of the sale as the billing screen saves it: its lines, the extra discount as
  // applied, the grand total and the tender.
  const payload = {
    invoiceNumber, customerName: 'Walk-in Customer', customerGstin, invoiceType, items: bill.cart, status: 'final',
    tableDiscountMode, globalDiscountAmt: totals.extraDisc, globalDiscountValue: Number(bill.globalDiscount ?? 0), globalDiscountType,
    taxAmount: totals.tax, grandTotal: totals.net,
    tender: { cash: bill.cashTendered, modes: paymentModes, cashReturn: tender.cashReturn, creditAmount: tender.creditAmount },
  };
  const printed = buildPrintDocument({
    invoiceNumber, invoiceType, customerGstin, items: bill.cart, totals, tableDiscountMode, tender,
  }, { gstin: maharashtraStore }, {}, false)!;
  return { payload: { ...payload }, printed };
}

const bills: Record<string, Bill> = {
  // 10 % off a line and ₹100 off the bill, paid in cash with change.
  'INV-0001': {
    cart: [cartLine({ id: 'a', rate: 2000, taxRate: 12, discountValue: 10 }), cartLine({ id: 'b', rate: 599, taxRate: 5 })],
    tableDiscountMode: 'percent', globalDiscount: '100', cashTendered: '2500',
  },
  // Into Karnataka: IGST, part by card and the rest on credit.
  'INV-0002': { cart: [cartLine({ rate: 11800, taxRate: 18 })], cashTendered: '', paymentModes: [mode('Card', '5000')], customerGstin: '29AAGCR4375J1ZU' },
  // 5 % off the bill, split cash and UPI.
  'INV-0003': {
    cart: [cartLine({ rate: 1050, qty: 3, taxRate: 5 })], globalDiscount: '5', globalDiscountType: 'percent', cashTendered: '1000',
    paymentModes: [mode('UPI', '1992.50')],
  },
};

describe('a shift\'s documents from the terminal\'s record', () => {
  beforeEach(() => forgetOpenedDatabases());

  it('counts each recorded sale as its bill printed it, and each credit note as credited, from the shift\'s opening on', async () => {
    let now = TEST_NOW;
    const p = createTestPlatform({ now: () => now });
    const workspace = { orgId: '1', moduleCode: 'POS_GARMENT' };
    await recordFinalSale({ ...workspace, number: 'INV-0000', payload: saved('INV-0000', bills['INV-0001']).payload }, p);
    now += 60_000;
    const shift = await openShift({ ...workspace, deviceId: 'till-1', cashierId: '7', cashierName: 'Asha', openingFloat: 200000 }, p);
    const printed: ReturnType<typeof saved>['printed'][] = [];
    for (const [number, bill] of Object.entries(bills)) {
      now += 60_000;
      const sale = saved(number, bill);
      printed.push(sale.printed);
      await recordFinalSale({ ...workspace, number, payload: sale.payload }, p);
    }
    // Another store's sale on this terminal is not this shift's.
    await recordFinalSale({ orgId: '2', moduleCode: 'POS_GARMENT', number: 'INV-0004', payload: saved('INV-0004', bills['INV-0001']).payload }, p);
    now += 60_000;
    const credited = { amount: 105000, taxableValue: 1000, taxAmount: 50, cgst: 25, sgst: 25, igst: 0 };
    await recordCreditNote({
      ...workspace, number: 'CN-0001', invoiceNumber: 'INV-0003',
      payload: { creditNoteNumber: 'CN-0001', refundMode: 'store_credit', grandTotal: 1050, items: [{ lineNo: 1, qty: 1, taxRate: 5, ...credited }] },
    }, p);

    const documents = await shiftDocumentsOf(shift, maharashtraStore, p);
    const at = (minutes: number) => new Date(TEST_NOW + minutes * 60_000).toISOString();
    expect(documents.sales).toEqual(printed.map((document, index) => shiftSaleOf(document, at(index + 2))));
    // The hand-worked figures of the first bill: ₹1,800 + ₹599 less ₹100, ₹2,299 kept of ₹2,500.
    expect(documents.sales[0]).toMatchObject({ gross: 259900, net: 229900, discount: 30000, payments: { ...noAmounts(), cash: 229900 } });
    expect(documents.sales[1].lines).toEqual([{ taxRate: 18, taxable: 1000000, cgst: 0, sgst: 0, igst: 180000 }]);
    expect(documents.sales[1].payments).toEqual({ ...noAmounts(), card: 500000, credit: 680000 });
    expect(documents.sales[2].payments).toEqual({ ...noAmounts(), cash: 100000, upi: 199250 });
    expect(documents.creditNotes).toEqual([{
      creditNoteNumber: 'CN-0001', createdAt: at(5), amount: 105000,
      lines: [{ taxRate: 5, taxable: 100000, cgst: 2500, sgst: 2500, igst: 0 }], refunds: { ...noAmounts(), credit: 105000 },
    }]);
  });
});
