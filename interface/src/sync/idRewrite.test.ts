import { describe, expect, it } from 'vitest';
import { rewriteIds } from './idRewrite';

const idMap = new Map([
  ['temp-cust-1-aaaaa', '501'],
  ['temp-prod-1-bbbbb', '601'],
  ['temp-var-1-ccccc', '701'],
]);

describe('id rewrite of a sale payload', () => {
  it('replaces mapped temp ids and leaves everything else as it was', () => {
    const payload = {
      invoiceNumber: 'INV-7', orgId: '3', customerId: 'temp-cust-1-aaaaa', grandTotal: 250,
      items: [
        { productId: 'temp-prod-1-bbbbb', variantId: 'temp-var-1-ccccc', qty: 2, rate: 125, name: 'Kurta' },
        { productId: 'temp-prod-9-zzzzz', variantId: '88', qty: 1, rate: 0 },
      ],
    };
    const sent = rewriteIds(payload, idMap);
    expect(sent).toEqual({
      invoiceNumber: 'INV-7', orgId: '3', customerId: '501', grandTotal: 250,
      items: [
        { productId: '601', variantId: '701', qty: 2, rate: 125, name: 'Kurta' },
        { productId: 'temp-prod-9-zzzzz', variantId: '88', qty: 1, rate: 0 },
      ],
    });
    expect(payload.customerId).toBe('temp-cust-1-aaaaa');
    expect(payload.items[0].productId).toBe('temp-prod-1-bbbbb');
  });

  it.each([
    ['quantity stands in for a missing qty', { quantity: 2, rate: 10 }, { qty: 2, rate: 10 }],
    ['no quantity at all sells one', { rate: 10 }, { qty: 1, rate: 10 }],
    ['a zero qty sells one', { qty: 0, rate: 10 }, { qty: 1, rate: 10 }],
    ['quantities typed as text become numbers', { qty: '3', rate: '12.5' }, { qty: 3, rate: 12.5 }],
    ['price stands in for a missing rate', { qty: 1, price: 99 }, { qty: 1, rate: 99 }],
    ['neither rate nor price is 0', { qty: 1 }, { qty: 1, rate: 0 }],
    ['a free line keeps its rate of 0', { qty: 1, rate: 0, price: 40 }, { qty: 1, rate: 0 }],
  ])('%s', (_case, item, expected) => {
    const [line] = rewriteIds({ items: [item] }, idMap).items as Record<string, unknown>[];
    expect(line).toMatchObject(expected);
  });

  it('sends empty and missing ids as they are, and a payload without items unchanged', () => {
    expect(rewriteIds({ customerId: '', items: [{ productId: '', qty: 1, rate: 1 }] }, idMap))
      .toEqual({ customerId: '', items: [{ productId: '', qty: 1, rate: 1 }] });
    expect(rewriteIds({ customerId: null, items: 'none' }, idMap)).toEqual({ customerId: null, items: 'none' });
    expect(rewriteIds({ invoiceNumber: 'INV-8' }, idMap)).toEqual({ invoiceNumber: 'INV-8' });
  });
});
