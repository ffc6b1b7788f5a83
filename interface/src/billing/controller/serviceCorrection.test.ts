import { describe, expect, it } from 'vitest';
import { cartLine } from '../../money/testCartLine';
import { correctionNote, serviceChanges, withServiceChanges } from './serviceCorrection';

describe('a cached line set right by the service', () => {
  const cached = cartLine({ rate: 499, mrp: 599, taxRate: 5 });

  it('finds what the service changed in name, rate, MRP or GST, and nothing else', () => {
    expect(serviceChanges(cached, { ...cached, qty: 7, brand: 'Other', discountValue: 3 })).toEqual([]);
    expect(serviceChanges(cached, { ...cached, name: 'Linen Shirt', rate: 549, taxRate: 12 })).toEqual([
      { field: 'name', cached: 'Cotton Shirt', served: 'Linen Shirt' },
      { field: 'rate', cached: 499, served: 549 },
      { field: 'taxRate', cached: 5, served: 12 },
    ]);
  });

  const changes = serviceChanges(cached, { ...cached, rate: 549, taxRate: 12 });
  it.each([
    ['a line as the cache billed it takes both', [{ ...cached, qty: 3 }], [{ ...cached, qty: 3, rate: 549, taxRate: 12 }]],
    ['a rate the cashier typed stays, the GST is set right', [{ ...cached, rate: 450 }], [{ ...cached, rate: 450, taxRate: 12 }]],
    ['lines of other variants stay', [{ ...cached, variantId: 'var-2' }], [{ ...cached, variantId: 'var-2' }]],
  ])('%s', (_case, lines, expected) => {
    expect(withServiceChanges(lines, 'var-1', changes)).toEqual(expected);
  });

  it('leaves the very same list when no line takes a change: removed, or every changed value retyped', () => {
    const others = [{ ...cached, variantId: 'var-2' }];
    expect(withServiceChanges(others, 'var-1', changes)).toBe(others);
    const retyped = [{ ...cached, rate: 450, taxRate: 18 }];
    expect(withServiceChanges(retyped, 'var-1', changes)).toBe(retyped);
  });

  it('tells the cashier what changed, with the old values', () => {
    expect(correctionNote('Cotton Shirt', changes)).toBe('Updated from the service: Cotton Shirt, rate ₹549.00 (was ₹499.00), GST 12% (was 5%)');
  });
});
