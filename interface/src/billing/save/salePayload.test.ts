import { describe, expect, it } from 'vitest';
import { billTotals } from '../../money/billTotals';
import { buildSalePayload, needsInvoiceNumber, type BillForSale } from './salePayload';
import { cartLine } from '../../money/testCartLine';

function bill(fields: Partial<BillForSale> = {}): BillForSale {
  const cart = [cartLine({ rate: 1050, qty: 2, discountValue: 10, taxRate: 5, moduleData: { fabric: 'Cotton' } })];
  return {
    invoiceNumber: 'INV-41', customerId: '', customerName: ' Asha ', customerPhone: '9876543210', customerGstin: '',
    invoiceType: 'B2C', cart, totals: billTotals(cart, 'percent', '100', 'amount'),
    tableDiscountMode: 'percent', globalDiscount: '100', globalDiscountType: 'amount',
    cashTendered: '2000', paymentModes: [{ id: 1, mode: 'UPI', amount: '' }], status: 'final', ...fields,
  };
}

describe('the sale payload', () => {
  it('carries the lines with their amounts, the bill figures and the tender, with nothing rounded', () => {
    const payload = buildSalePayload(bill());
    expect(payload).toMatchObject({
      invoiceNumber: 'INV-41', customerId: null, customerName: ' Asha ', invoiceType: 'B2C', status: 'final',
      globalDiscountAmt: 100, globalDiscountValue: 100, globalDiscountType: 'amount', tableDiscountMode: 'percent',
      grandTotal: 1790,
      tender: { cash: '2000', modes: [{ id: 1, mode: 'UPI', amount: '' }], cashReturn: '210.00', creditAmount: '0.00' },
    });
    expect(payload.taxAmount).toBeCloseTo((1890 * 5 / 105) * (1790 / 1890), 10);
    expect(payload.items).toEqual([expect.objectContaining({
      qty: 2, rate: 1050, discountAmount: 210, discountRs: 210, taxAmount: 90, taxRate: 5, moduleData: { fabric: 'Cotton' },
    })]);
  });

  it('remembers for a draft how its discounts were entered', () => {
    const payload = buildSalePayload(bill({ status: 'draft', customerId: 'temp-cust-1-abcde' }));
    expect(payload.customerId).toBe('temp-cust-1-abcde');
    expect(payload.items[0].moduleData).toEqual({
      fabric: 'Cotton', _billingDiscountMode: 'percent', _billingDiscountValue: 10,
      _billingGlobalDiscountType: 'amount', _billingGlobalDiscountValue: 100,
    });
  });

  it.each([['', true], ['DRAFT-25600000', true], ['INV-41', false], ['draft-1', false]])('number %j is replaced at a final save: %s', (number, expected) => {
    expect(needsInvoiceNumber(number)).toBe(expected);
  });
});
