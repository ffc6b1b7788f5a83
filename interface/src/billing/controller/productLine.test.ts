import { describe, expect, it } from 'vitest';
import { formatProduct } from './productLine';

// As the billing service suggests a garment variant and as the cached catalogue returns it.
const suggested = {
  id: '41', variantId: '41', productId: '7', barcode: '8900000000041', name: 'Linen Kurta', brand: 'Fabindia ',
  category: 'Kurtas', unit: 'PCS', size: 'L', color: 'Indigo', rate: 1199, salePrice: 1199, mrp: 1499,
  gstPercent: 12, taxRate: 12, hsn: '6205', moduleData: { fabric: 'Linen', hsn: '' },
  variants: [{ id: '41', barcode: '8900000000041', size: 'L', color: 'Indigo', mrp: 1499, salePrice: 1199 }],
};

describe('a product record becomes a cart line', () => {
  it('takes the flat fields of a suggested variant and completes its module data', () => {
    const line = formatProduct(suggested);
    expect(line).toMatchObject({
      id: '41', productId: '7', variantId: '41', barcode: '8900000000041', name: 'Linen Kurta', brand: 'Fabindia',
      category: 'Kurtas', unit: 'PCS', sku: '-', itemType: 'GOODS', description: '', size: 'L', color: 'Indigo',
      mrp: 1499, rate: 1199, qty: 1, discountValue: 0, taxRate: 12, hsn: '6205',
    });
    // The record's own keys stay; a blank one is filled; unknown ones are not invented.
    expect(line.moduleData).toEqual({
      fabric: 'Linen', hsn: '6205', brand: 'Fabindia ', category: 'Kurtas', unit: 'PCS', size: 'L', color: 'Indigo',
      barcode: '8900000000041',
    });
  });

  it('reads a product with its variants and a wrapped product record', () => {
    const line = formatProduct({
      id: 'p1', sku: 'SKU-9', qty: '3', price: '250',
      product: { name: 'Steel Tumbler', taxRate: 18, hsn: '7323', unit: { name: 'Piece', shortName: 'pc' },
        brand: { name: 'Vinod' }, category: { name: 'Kitchen' }, itemType: 'GOODS', description: 'Set of 6' },
      garmentDetails: { designNo: 'D-12' },
      variants: [{ id: 'v9', size: { name: 'Large' }, color: { name: '' }, sellingPrice: '220' }],
    });
    expect(line).toMatchObject({
      id: 'v9', productId: 'p1', variantId: 'v9', barcode: 'SKU-9', name: 'Steel Tumbler', brand: 'Vinod',
      category: 'Kitchen', unit: 'pc', sku: 'SKU-9', description: 'Set of 6', size: 'Large', color: '-',
      mrp: 250, rate: 220, qty: 3, taxRate: 18, hsn: '7323',
    });
    expect(line.moduleData).toMatchObject({ designNo: 'D-12', size: 'Large', barcode: 'SKU-9', description: 'Set of 6' });
    expect(line.moduleData).not.toHaveProperty('color');
  });

  it.each([
    ['nothing at all', {}, { id: '', name: 'Unknown Item', barcode: '-', brand: '-', mrp: 0, rate: 0, qty: 1, taxRate: 0 }],
    ['zeros and unreadable numbers give way to the next candidate', { rate: 0, salePrice: 'n/a', price: 80, qty: 0, gstPercent: '5' },
      { rate: 80, mrp: 80, qty: 1, taxRate: 5 }],
    ['a blank brand text gives way to the garment brand', { brand: '  ', garmentDetails: { brand: { name: ' Raymond ' } } }, { brand: 'Raymond' }],
    ['a brand record is not text', { brand: { name: 'Bata' }, brandName: 'Bata India' }, { brand: 'Bata India' }],
  ])('%s', (_case, record, expected) => {
    expect(formatProduct(record)).toMatchObject(expected);
  });
});
