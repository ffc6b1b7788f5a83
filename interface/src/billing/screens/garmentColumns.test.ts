import { describe, expect, it } from 'vitest';
import { readGarmentColumnChoice, toggleGarmentColumn } from './garmentColumns';

const ALL = ['barcode', 'name', 'brand', 'size', 'color', 'qty', 'mrp', 'rate', 'discount', 'netTotal'];
const LOCKED = ['barcode', 'name', 'qty', 'netTotal'];

describe('the garment column choice', () => {
  it.each([
    ['nothing stored', null, ALL],
    ['a list naming only brand', '["brand"]', ['barcode', 'name', 'brand', 'qty', 'netTotal']],
    ['an unknown id and the stored order', '["rate","gstPercent","size"]', ['barcode', 'name', 'size', 'qty', 'rate', 'netTotal']],
    ['an empty list', '[]', LOCKED],
    ['a value that is not a list', '{"brand":true}', ALL],
    ['unreadable text', 'brand,size', ALL],
  ])('%s', (_case, stored, shown) => {
    expect(readGarmentColumnChoice(stored)).toEqual(shown);
  });

  it('toggles columns in the fixed order and leaves locked ones alone', () => {
    const withoutSize = toggleGarmentColumn(ALL, 'size');
    expect(withoutSize).toEqual(ALL.filter((id) => id !== 'size'));
    expect(toggleGarmentColumn(withoutSize, 'size')).toEqual(ALL);
    expect(toggleGarmentColumn(ALL, 'qty')).toEqual(ALL);
  });
});
