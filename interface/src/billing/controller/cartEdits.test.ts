import { describe, expect, it } from 'vitest';
import { addPaymentMode, addToCart, newLineId, removePaymentMode, updatePaymentMode, updateRow } from './cartEdits';
import { cartLine } from '../../money/testCartLine';

describe('cart edits', () => {
  const shirt = cartLine({ id: 'a', variantId: 'v1', qty: 2, discountValue: 10 });
  const trouser = cartLine({ id: 'b', variantId: 'v2', name: 'Trouser' });

  it('merges a second addition of a variant into its line, which keeps its place and fields', () => {
    const cart = addToCart([shirt, trouser], cartLine({ id: 'x', variantId: 'v1', qty: 3, rate: 1 }), 'new');
    expect(cart).toEqual([{ ...shirt, qty: 5 }, trouser]);
    expect(addToCart([shirt], cartLine({ variantId: 'v1', qty: 0 }), 'new')[0].qty).toBe(3);
  });

  it('appends a new variant with a fresh id, its quantity (1 when none) and no discount', () => {
    const cart = addToCart([shirt], cartLine({ id: 'x', variantId: 'v3', qty: 0, discountValue: 40 }), 'new');
    expect(cart[1]).toMatchObject({ id: 'new', variantId: 'v3', qty: 1, discountValue: 0 });
    expect(addToCart([shirt], null, 'new')).toEqual([shirt]);
  });

  it.each([
    ['12.5', 12.5], ['7kg', 7], ['-2', -2], ['', 0], ['abc', 0],
  ])('stores typed %j as %d', (typed, stored) => {
    const [edited, other] = updateRow([shirt, trouser], 'a', 'qty', typed);
    expect(edited.qty).toBe(stored);
    expect(other).toBe(trouser);
  });

  it('adds, changes and removes payment modes by their id', () => {
    let modes = addPaymentMode([], 1000);
    modes = addPaymentMode(modes, 2000);
    expect(modes).toEqual([{ id: 1000, mode: 'Paytm', amount: '' }, { id: 2000, mode: 'Paytm', amount: '' }]);
    modes = updatePaymentMode(updatePaymentMode(modes, 2000, 'mode', 'UPI'), 2000, 'amount', '500');
    expect(removePaymentMode(modes, 1000)).toEqual([{ id: 2000, mode: 'UPI', amount: '500' }]);
  });

  it('draws short line ids of letters and digits', () => {
    expect(newLineId(() => 0.123456789)).toMatch(/^[0-9a-z]{1,9}$/);
    expect(newLineId(() => 0)).toBe('0');
  });
});
