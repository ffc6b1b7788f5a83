import type { CartLine } from './cartLine';

/** A cart line for tests: a plain untaxed item of one unit at 100, changed by `fields`. */
export function cartLine(fields: Partial<CartLine> = {}): CartLine {
  return {
    id: 'line1',
    productId: 'prod-1',
    variantId: 'var-1',
    barcode: '8901234567890',
    name: 'Cotton Shirt',
    brand: '-',
    category: '-',
    unit: '-',
    sku: '-',
    size: 'M',
    color: 'Blue',
    hsn: '6205',
    mrp: 100,
    rate: 100,
    qty: 1,
    discountValue: 0,
    taxRate: 0,
    moduleData: {},
    ...fields,
  };
}
