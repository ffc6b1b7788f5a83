import { describe, expect, it } from 'vitest';
import {
  applyModuleSetup, columnChoiceKey, columnWidth, CORE_COLUMNS, gridColumns, lineFieldText, menuColumns, toggleColumn,
} from './universalColumns';

const fabric = { key: 'fabric', name: 'Fabric', type: 'TEXT' };
const setupOf = (systemFields: unknown, preferences: Record<string, unknown> = {}, customFields: unknown = [fabric]) => (
  { blueprint: { systemFields, customFields }, preferences });

describe('the universal grid columns a module setup gives', () => {
  it.each([
    ['no setup at all: only the core columns', null, null, [...CORE_COLUMNS]],
    ['no organisation choice: the defaults the module uses', setupOf(['brand', 'category', 'mrp']), null,
      [...CORE_COLUMNS, 'category', 'brand', 'mrp']],
    ['fields without discount: no discount column', setupOf(['brand', 'unit', 'mrp']), null, [...CORE_COLUMNS, 'brand', 'unit', 'mrp']],
    ['rate chosen by the organisation becomes a column', setupOf(['mrp'], { billingSelectedColumns: ['rate', 'mrp'] }), null,
      [...CORE_COLUMNS, 'mrp', 'rate']],
    ['the organisation order first, then what it lacks', setupOf(['brand', 'mrp'], {
      billingSelectedColumns: ['fabric', 'brand', 'mrp'], billingColumnOrder: ['barcode', 'name', 'fabric', 'qty', 'mrp', 'nothing'],
    }), null, ['barcode', 'name', 'fabric', 'qty', 'mrp', 'gstPercent', 'salePrice', 'netTotal', 'brand']],
    ['a stored choice: core columns, then the stored ids the setup offers', setupOf(['brand', 'mrp']), JSON.stringify(['mrp', 'size', 'fabric', 'brand']),
      [...CORE_COLUMNS, 'mrp', 'fabric', 'brand']],
    ['a stored choice that does not parse is ignored', setupOf(['brand']), '{"brand"', [...CORE_COLUMNS, 'brand']],
    ['a stored value that is not a list is ignored', setupOf(['brand']), '{"0":"mrp"}', [...CORE_COLUMNS, 'brand']],
  ])('%s', (_case, setup, stored, visible) => {
    expect(applyModuleSetup(setup, stored).visibleColumns).toEqual(visible);
  });

  it('heads custom columns by their name and drops ids that are neither catalogue nor custom', () => {
    const state = applyModuleSetup(setupOf(['brand'], { billingSelectedColumns: ['fabric', 'brand'] }), JSON.stringify(['fabric', 'size']));
    expect(gridColumns(state).map((column) => column.label)).toEqual(
      ['Barcode', 'Item Name', 'Qty', 'GST %', 'Sale Price', 'Net Total', 'Fabric']);
    expect(menuColumns(state).map((column) => [column.label, column.custom])).toEqual([
      ['Barcode', false], ['Item Name', false], ['Qty', false], ['GST %', false], ['Sale Price', false], ['Net Total', false],
      ['Brand', false], ['Fabric', true],
    ]);
  });

  it('gives the quick-add dialog the mandatory columns, then the organisation choice in its order', () => {
    const picked = applyModuleSetup(setupOf(['brand', 'mrp', 'hsn'], { selectedColumns: ['fabric', 'mrp', 'size'], columnOrder: ['mrp', 'name'] }), null);
    expect(picked.purchasePopupColumns).toEqual([
      { source: 'system', id: 'mrp' }, { source: 'system', id: 'name' },
      ...['barcode', 'qty', 'rate', 'gstPercent', 'salePrice', 'netTotal'].map((id) => ({ source: 'system', id })),
      { ...fabric, source: 'custom' },
    ]);
    const pool = applyModuleSetup(setupOf(['brand']), null);
    expect(pool.purchasePopupColumns.map((column) => (column.source === 'custom' ? column.key : column.id))).toEqual(
      ['barcode', 'name', 'qty', 'rate', 'gstPercent', 'salePrice', 'netTotal', 'brand', 'fabric']);
  });
});

describe('showing and hiding a universal column', () => {
  it('hides a shown column and shows a hidden one at the end; core columns stay', () => {
    const shown = [...CORE_COLUMNS, 'brand', 'mrp'];
    const hidden = toggleColumn(shown, 'brand');
    expect(hidden).toEqual([...CORE_COLUMNS, 'mrp']);
    expect(toggleColumn(hidden, 'brand')).toEqual([...CORE_COLUMNS, 'mrp', 'brand']);
    expect(toggleColumn(shown, 'qty')).toEqual(shown);
  });

  it('keeps the choice per workspace, or under one key without a workspace', () => {
    expect(columnChoiceKey('7', 'POS_PHARMA')).toBe('tavorin_universal_billing_cols_7_POS_PHARMA');
    expect(columnChoiceKey('', 'POS_PHARMA')).toBe('tavorin_universal_billing_cols');
  });
});

describe('universal column widths and cell texts', () => {
  it.each([
    ['name', 400, 110], ['name', 1000, 180], ['name', 2000, 220], ['unit', 1000, 70], ['fabric', 500, 76], ['fabric', 3000, 130],
  ])('%s at a window %i px wide is %i px', (id, windowWidth, width) => {
    expect(columnWidth(id, windowWidth)).toBe(width);
  });

  it.each([
    ['the line field', 'brand', { brand: 'Cipla', moduleData: { brand: 'Other' } }, 'Cipla'],
    ['the module data when the line has none', 'batchNo', { moduleData: { batchNo: 'B-12' } }, 'B-12'],
    ['"-" for an absent, empty, zero or false value', 'batchNo', { moduleData: { batchNo: 0 } }, '-'],
    ['"-" for a key every object inherits', 'constructor', { moduleData: {} }, '-'],
  ])('shows %s', (_case, id, line, text) => {
    expect(lineFieldText(line, id)).toBe(text);
  });
});
