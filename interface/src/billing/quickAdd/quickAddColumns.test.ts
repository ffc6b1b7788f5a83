import { describe, expect, it } from 'vitest';
import { gridWidth, quickAddContext, visibleColumns, type ColumnDefinition } from './quickAddColumns';

const labels = (config: ColumnDefinition[] | null, context: 'garment' | 'universal' | 'none') => visibleColumns(config, context).map((column) => column.label);

describe('quick-add columns', () => {
  it.each([
    ['the garment default', null, 'garment', ['Barcode', 'Item Name *', 'HSN', 'Design No', 'Brand', 'Category', 'Size', 'Color', 'GST %', 'Qty', 'Purchase Rate', 'MRP', 'Sale Rate *']],
    ['the universal default, with the unit and the scale code', [], 'universal', ['Barcode', 'Item Name *', 'HSN', 'Design No', 'Brand', 'Category', 'Unit', 'Size', 'Color', 'GST %', 'Qty', 'Purchase Rate', 'MRP', 'Sale Rate *', 'Scale Code']],
    ['the mandatory billing columns', [{ source: 'system', id: 'barcode' }, { source: 'system', id: 'name' }, { source: 'system', id: 'qty' },
      { source: 'system', id: 'rate' }, { source: 'system', id: 'gstPercent' }, { source: 'system', id: 'salePrice' }, { source: 'system', id: 'netTotal' }],
    'universal', ['Barcode', 'Item Name *', 'Qty', 'Purchase Rate', 'GST %', 'Sale Rate *']],
    ['configured columns with a custom field', [{ source: 'system', id: 'name' }, { source: 'system', id: 'salePrice' }, { source: 'system', id: 'netTotal' },
      { source: 'custom', key: 'batch', name: 'Batch No' }], 'universal', ['Item Name *', 'Sale Rate *', 'Batch No', 'Barcode', 'Qty', 'Purchase Rate']],
    ['only unmapped columns', [{ source: 'system', id: 'netTotal' }, { source: 'system', id: 'saleRate' }], 'none',
      ['Barcode', 'Item Name *', 'HSN', 'Design No', 'Brand', 'Category', 'Unit', 'Size', 'Color', 'GST %', 'Qty', 'Purchase Rate', 'MRP', 'Sale Rate *', 'Scale Code']],
  ] as const)('%s', (_, config, context, expected) => {
    expect(labels(config as ColumnDefinition[] | null, context)).toEqual(expected);
  });

  it('is as wide as its columns and the row number', () => {
    expect(gridWidth(visibleColumns([{ source: 'system', id: 'name' }, { source: 'custom', key: 'k' }], 'universal'))).toBe(56 + 240 + 150 + 150 + 80 + 140 + 130);
  });

  it.each([
    ['/billing', 'POS_GARMENT', 'garment'],
    ['/business/garments/billing', '', 'garment'],
    ['/billing', 'pos_pharma', 'universal'],
    ['/billing', '', 'universal'],
    ['/billing', 'POS_RESTAURANT', 'none'],
  ])('route %s with module %s is the %s context', (route, moduleCode, context) => {
    expect(quickAddContext(route, moduleCode)).toBe(context);
  });
});
