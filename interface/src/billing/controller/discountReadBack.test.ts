import { describe, expect, it } from 'vitest';
import { billTotals } from '../../money/billTotals';
import type { SavedBill, SavedBillLine } from './discountReadBack';
import { isOfflineDraft, readBackDiscounts, readBackLineDiscount } from './discountReadBack';
import { saleBillAmounts, saleItems, withDiscountMemory } from '../save/saleAmounts';
import { cartLine } from '../../money/testCartLine';

const offline = (localCart: SavedBillLine[], fields: SavedBill = {}): SavedBill => ({ isLocalDraft: true, localCart, ...fields });
const service = (items: SavedBillLine[], fields: SavedBill = {}): SavedBill => ({ items, ...fields });
const remembering = (memory: Record<string, unknown>): SavedBillLine => ({ moduleData: memory });

describe('reading discounts back from a saved bill', () => {
  it.each<[string, SavedBill, 'amount' | 'percent']>([
    ['nothing stored', service([{}]), 'amount'],
    ['bill mode in capitals', service([], { tableDiscountMode: 'PERCENT' }), 'percent'],
    ['empty bill mode falls through to the draft line', offline([{}, remembering({ _billingDiscountMode: 'percent' })], { tableDiscountMode: '' }), 'percent'],
    ['bill mode wins over line memory', service([remembering({ _billingDiscountMode: 'percent' })], { tableDiscountMode: 'amount' }), 'amount'],
    ['service line memory', service([{}, remembering({ _billingDiscountMode: 'Percent' })]), 'percent'],
    ['offline line entered as a percentage', offline([{ discountValue: 10, discountAmount: 150 }]), 'percent'],
    ['offline line whose stored discount is in discountRs', offline([{ discountValue: 10, discountRs: 150 }]), 'percent'],
    ['offline line entered in rupees', offline([{ discountValue: 150, discountAmount: 150.004 }]), 'amount'],
    ['offline line with no stored discount', offline([{ discountValue: 10 }]), 'amount'],
    ['service line with differing amounts', service([{ discountValue: 10, discountAmount: 150 }]), 'amount'],
  ])('line discount mode: %s', (_case, bill, mode) => {
    expect(readBackDiscounts(bill).tableDiscountMode).toBe(mode);
  });

  it.each<[string, SavedBill, 'amount' | 'percent', number]>([
    ['type and value on the bill', service([], { globalDiscountType: 'Percent', globalDiscountAmt: 189, globalDiscountValue: 10 }), 'percent', 10],
    ['type remembered by the first draft line', offline([remembering({ _billingGlobalDiscountType: 'percent' })], { globalDiscountType: '' }), 'percent', 0],
    ['no extra discount in rupees drops a stored value', service([], { globalDiscountType: 'percent', globalDiscountAmt: 0, globalDiscountValue: 10 }), 'percent', 0],
    ['a stored 0 counts', service([], { globalDiscountAmt: 50, globalDiscountValue: 0 }), 'amount', 0],
    ['value remembered by a service line', service([remembering({ _billingGlobalDiscountValue: 0 }), remembering({ _billingGlobalDiscountValue: 10 })], { globalDiscountAmt: 50 }), 'amount', 10],
    ['offline drafts do not use line memory for the value', offline([remembering({ _billingGlobalDiscountValue: 10 })], { globalDiscountAmt: 50 }), 'amount', 50],
    ['only the rupees known', service([], { globalDiscountAmt: '50' }), 'amount', 50],
  ])('extra discount: %s', (_case, bill, type, value) => {
    expect(readBackDiscounts(bill)).toMatchObject({ globalDiscountType: type, globalDiscount: value });
  });

  it.each<[string, SavedBillLine, boolean, 'amount' | 'percent', number]>([
    ['remembered value', { discountValue: 10, discountAmount: 150, moduleData: { _billingDiscountValue: 12 } }, true, 'percent', 12],
    ['remembered 0 counts', { discountValue: 10, moduleData: { _billingDiscountValue: 0 } }, true, 'percent', 0],
    ['offline draft line value', { discountValue: 10, discountAmount: 150 }, true, 'percent', 10],
    ['service line in rupees: the stored discount', { discountValue: 150, discountAmount: 150 }, false, 'amount', 150],
    ['service line in rupees without a typed value', { discountAmount: 150 }, false, 'amount', 150],
    ['final bill in percent: the typed percentage, not its rupees', { discountValue: 10, discountAmount: 239.8, price: 1199, quantity: 2 }, false, 'percent', 10],
    ['final bill in percent: a typed 0 stays 0', { discountValue: '0', discountAmount: 0, price: 1199, quantity: 2 }, false, 'percent', 0],
    ['final bill in percent with only the rupees: their share of the gross', { discountAmount: 239.8, price: '1199', quantity: 2 }, false, 'percent', 10],
    ['final bill in percent with neither', { price: 1199, quantity: 0 }, false, 'percent', 0],
    ['nothing stored', { moduleData: null }, false, 'amount', 0],
  ])('line discount value: %s', (_case, line, fromOfflineDraft, mode, value) => {
    expect(readBackLineDiscount(line, fromOfflineDraft, mode)).toBeCloseTo(value, 9);
  });

  it('brings a final bill with percentage line discounts back to the same totals', () => {
    const cart = [cartLine({ rate: 1199, qty: 2, taxRate: 12, discountValue: 10 }), cartLine({ id: 'line2', rate: 99, qty: 3, taxRate: 5, discountValue: 7.5 })];
    const saved = service(saleItems(cart, 'percent').map((item) => ({ ...item, price: item.rate, quantity: item.qty })), { tableDiscountMode: 'percent' });
    const { tableDiscountMode } = readBackDiscounts(saved);
    const back = cart.map((line, index) => ({ ...line, discountValue: readBackLineDiscount(saved.items![index], false, tableDiscountMode) }));
    expect(back.map((line) => line.discountValue)).toEqual([10, 7.5]);
    expect(billTotals(back, tableDiscountMode, 0, 'amount')).toEqual(billTotals(cart, 'percent', 0, 'amount'));
  });

  it('recognises an offline draft by its flag together with its cart', () => {
    expect([isOfflineDraft(offline([])), isOfflineDraft({ localCart: [] }), isOfflineDraft({ isLocalDraft: true })]).toEqual([true, false, false]);
  });

  it('brings back a parked bill the way it was entered', () => {
    const cart = [cartLine({ rate: 1050, qty: 2, taxRate: 5, discountValue: 10 }), cartLine({ id: 'line2', rate: 300, discountValue: 0 })];
    const discounts = { tableDiscountMode: 'percent' as const, globalDiscount: '5', globalDiscountType: 'percent' as const };
    const totals = billTotals(cart, discounts.tableDiscountMode, discounts.globalDiscount, discounts.globalDiscountType);
    const bill = saleBillAmounts(totals, discounts, '', []);
    const localCart = withDiscountMemory(saleItems(cart, 'percent'), discounts);

    const parked = offline(localCart, { globalDiscountAmt: bill.globalDiscountAmt, globalDiscountValue: bill.globalDiscountValue });
    expect(readBackDiscounts(parked)).toEqual({ tableDiscountMode: 'percent', globalDiscountType: 'percent', globalDiscount: 5 });
    expect(localCart.map((line) => readBackLineDiscount(line, true))).toEqual([10, 0]);
  });
});
