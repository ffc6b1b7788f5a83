import { describe, expect, it } from 'vitest';
import { billTotals } from '../../money/billTotals';
import type { BillDiscounts } from './saleAmounts';
import { saleBillAmounts, saleItems, withDiscountMemory } from './saleAmounts';
import { cartLine } from '../../money/testCartLine';

const shirts = cartLine({ mrp: 1200, rate: 1050, qty: 2, taxRate: 5, discountValue: 10, moduleData: { fabric: 'Cotton' } });
const discounts: BillDiscounts = { tableDiscountMode: 'percent', globalDiscount: '90', globalDiscountType: 'amount' };

describe('sale payload amounts', () => {
  it('gives each item its discount and tax before the extra discount', () => {
    const [item] = saleItems([shirts], 'percent');
    expect(item).toEqual({ ...shirts, discountAmount: 210, discountRs: 210, taxAmount: 90, taxRate: 5 });
  });

  it('gives the bill the extra discount, the GST after it, the net and the tender', () => {
    const totals = billTotals([shirts], 'percent', '90', 'amount');
    const modes = [{ id: 1767225600000, mode: 'UPI' as const, amount: '500' }];
    expect(saleBillAmounts(totals, discounts, '1000', modes)).toEqual({
      globalDiscountAmt: 90,
      globalDiscountValue: 90,
      globalDiscountType: 'amount',
      tableDiscountMode: 'percent',
      taxAmount: (90 * 1800) / 1890,
      grandTotal: 1800,
      tender: { cash: '1000', modes, cashReturn: '0.00', creditAmount: '300.00' },
    });
  });

  it('lets a draft remember how its discounts were entered, leaving the cart as it was', () => {
    const cart = [shirts];
    const [item] = withDiscountMemory(saleItems(cart, 'percent'), discounts);
    expect(item.moduleData).toEqual({
      fabric: 'Cotton',
      _billingDiscountMode: 'percent',
      _billingDiscountValue: 10,
      _billingGlobalDiscountType: 'amount',
      _billingGlobalDiscountValue: 90,
    });
    expect(cart[0].moduleData).toEqual({ fabric: 'Cotton' });
  });
});
