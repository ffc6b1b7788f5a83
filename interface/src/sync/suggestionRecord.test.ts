import { describe, expect, it } from 'vitest';
import { emptySuggestions, type AttributeSuggestions } from '../cache/attributeScan';
import { mergedSuggestions, namedValues, suggestionKeys } from './suggestionRecord';

const standardUnits = ['pcs', 'box', 'kg', 'g', 'ltr', 'ml', 'dozen', 'pair', 'pack'];

function suggestions(lists: Partial<AttributeSuggestions>): AttributeSuggestions {
  return { ...emptySuggestions(), ...lists };
}

describe('suggestion keys of a module setup', () => {
  it('asks for system fields, then custom field keys, then the three standing keys, each once', () => {
    expect(suggestionKeys({
      systemFields: ['hsn', 'brand', 'sku', ''],
      customFields: [{ key: 'fabric', options: [] }, { key: ' brand ' }, { name: 'no key' }],
    })).toEqual(['hsn', 'brand', 'sku', 'fabric', 'manufacturer', 'description']);
  });

  it('asks for the standing keys alone without a blueprint', () => {
    expect(suggestionKeys(undefined)).toEqual(['manufacturer', 'sku', 'description']);
    expect(suggestionKeys({ systemFields: 'hsn', customFields: null })).toEqual(['manufacturer', 'sku', 'description']);
  });
});

describe('list answers', () => {
  it('reads records by their name and texts as they are', () => {
    expect(namedValues([{ name: 'Raymond' }, 'Allen Solly', { name: ' ' }, { id: 3 }, null, { name: 'Raymond' }]))
      .toEqual(['Raymond', 'Allen Solly']);
    expect(namedValues({ name: 'not a list' })).toEqual([]);
  });
});

describe('merged suggestions', () => {
  it.each([
    ['the module default units, then the rest of the standard units', [], [], { globalDefaults: { defaultUnits: ['box', 'kg'] } },
      ['box', 'kg', 'pcs', 'g', 'ltr', 'ml', 'dozen', 'pair', 'pack']],
    ['the standard units when the module names none', [], [], { globalDefaults: { defaultUnits: [] } }, standardUnits],
    ['the standard units without a module setup', [], [], undefined, standardUnits],
    ['cached, scanned and default units before the standard ones', ['strip'], ['Nos', 'strip'],
      { globalDefaults: { defaultUnits: ['bottle', 'PCS'] } }, ['strip', 'Nos', 'bottle', 'PCS', ...standardUnits]],
  ])('units: %s', (_case, cachedUnits, scannedUnits, setup, expected) => {
    expect(mergedSuggestions(suggestions({ units: cachedUnits }), suggestions({ units: scannedUnits }), setup).units).toEqual(expected);
  });

  it('puts cached values before scanned ones in every list', () => {
    const merged = mergedSuggestions(
      suggestions({ brands: ['Alpha'], hsnOptions: ['6109'], colorMasterOptions: ['Red'] }),
      suggestions({ brands: ['Alpha', ' Beta ', 'alpha'], hsnOptions: ['6203', '6109'], designOptions: ['D-1'] }),
      undefined,
    );
    expect(merged).toMatchObject({
      brands: ['Alpha', 'Beta', 'alpha'], hsnOptions: ['6109', '6203'], designOptions: ['D-1'], colorMasterOptions: ['Red'], categories: [],
    });
  });

  it('merges custom field values: cached, then scanned, then the options the module configures', () => {
    const setup = {
      blueprint: {
        customFields: [
          { key: 'fabric', options: ['Silk', 'Cotton', 'Silk'] },
          { key: 'schedule', options: ['H', 'X'] },
          { key: 'batchNo', options: [] },
          { options: ['no key'] },
        ],
      },
    };
    const merged = mergedSuggestions(
      suggestions({ customFieldSuggestions: { fabric: ['Linen'], material: ['Mesh'] } }),
      suggestions({ customFieldSuggestions: { fabric: ['Cotton'], schedule: ['H1'] } }),
      setup,
    );
    expect(merged.customFieldSuggestions).toEqual({
      fabric: ['Linen', 'Cotton', 'Silk'], material: ['Mesh'], schedule: ['H1', 'H', 'X'],
    });
  });

  it('reads a cached record of the wrong shape as nothing cached', () => {
    const merged = mergedSuggestions({ brands: 'Alpha', customFieldSuggestions: ['x'] }, suggestions({ brands: ['Beta'] }), null);
    expect(merged).toMatchObject({ brands: ['Beta'], customFieldSuggestions: {}, units: standardUnits });
  });
});
