import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { emptySuggestions } from '../cache/attributeScan';
import { upsertProducts } from '../cache/catalogue';
import { getMetaValue } from '../cache/metaStore';
import { captureWarnings } from '../platform/testing/consoleWarnings';
import { localServiceForSuite } from '../platform/testing/localService';
import { createSqlStandIn } from '../platform/testing/sqlStandIn';
import { createTestPlatform, TEST_NOW } from '../platform/testing/testPlatform';
import { clientFor, freshSession, signInWithWorkspace } from '../session/testing/serviceSession';
import { memoryArea, startScriptedService, type ScriptedAnswer } from './referenceTesting';
import {
  fetchAttributeSuggestions, loadAttributeSuggestionsCache, loadCachedAttributeSuggestions, refreshAttributeSuggestions,
  saveAttributeSuggestionsCache,
} from './suggestionCache';
import { refreshModuleSetup, saveModuleSetup } from './referenceCaches';

const orgId = 'store-7';
const moduleCode = 'POS_ALL_IN_ONE';
const suggestionsKey = `attribute_suggestions:${orgId}:${moduleCode}`;

function product(id: string, fields: Record<string, unknown>) {
  return { id, variantId: `v-${id}`, productId: `p-${id}`, name: `Item ${id}`, barcode: `B${id}`, ...fields };
}

describe('suggestions merged for quick-add', () => {
  beforeEach(() => freshSession());

  it('offers the cached values first, then the local catalogue, then the module setup, and saves nothing', async () => {
    const options = { platform: createTestPlatform(), area: memoryArea() };
    await upsertProducts([
      product('1', { brand: 'Alpha', unit: 'jar', moduleData: { flavour: 'Mango' } }),
      product('2', { brand: ' Beta ', unit: 'kg' }),
      product('3', { brand: 'alpha' }),
    ], orgId, moduleCode, options.platform);
    await upsertProducts([product('4', { brand: 'Other module' })], orgId, 'POS_PHARMA', options.platform);
    await saveAttributeSuggestionsCache(
      { ...emptySuggestions(), brands: ['Alpha'], units: ['tin'], customFieldSuggestions: { flavour: ['Lime'] } },
      orgId, moduleCode, options,
    );
    await saveModuleSetup(orgId, moduleCode, {
      blueprint: { customFields: [{ key: 'flavour', options: ['Orange', 'Mango'] }] },
      globalDefaults: { defaultUnits: ['box', 'kg'] },
    }, options);
    const cachedText = await getMetaValue(suggestionsKey, options.platform);

    const merged = await loadAttributeSuggestionsCache(orgId, moduleCode, options);
    // The catalogue gives its values sorted for the reader, after the cached ones.
    expect(merged).toMatchObject({
      brands: ['Alpha', 'alpha', 'Beta'],
      units: ['tin', 'jar', 'kg', 'box', 'pcs', 'g', 'ltr', 'ml', 'dozen', 'pair', 'pack'],
      customFieldSuggestions: { flavour: ['Lime', 'Mango', 'Orange'] },
      categories: [],
    });
    expect(await getMetaValue(suggestionsKey, options.platform)).toBe(cachedText);
  });

  it('offers the module\'s default units before the standard ones when nothing is cached or scanned', async () => {
    const options = { platform: createTestPlatform(), area: memoryArea() };
    await saveModuleSetup(orgId, moduleCode, { globalDefaults: { defaultUnits: ['box', 'kg'] } }, options);
    expect((await loadAttributeSuggestionsCache(orgId, moduleCode, options))?.units)
      .toEqual(['box', 'kg', 'pcs', 'g', 'ltr', 'ml', 'dozen', 'pair', 'pack']);
  });
});

describe('fetching suggestions from the billing service', () => {
  const service = localServiceForSuite();
  let warnings: unknown[][] = [];
  beforeEach(async () => {
    await freshSession();
    warnings = captureWarnings();
  });
  afterEach(() => vi.restoreAllMocks());

  it('refreshes the cache from the service: named records and plain texts both become texts', async () => {
    const workspace = await signInWithWorkspace(service.baseUrl);
    const options = { platform: createTestPlatform(), area: memoryArea() };
    const { client } = clientFor(service.baseUrl);
    await refreshModuleSetup(client, options);

    const fetched = await refreshAttributeSuggestions({ ...options, client });
    const brandAnswer = (await client.get<{ data: { name: string }[] }>('/universal/attributes/brand')).data.data;
    const nameAnswer = (await client.get<{ data: string[] }>('/universal/attributes/unique/name')).data.data;
    expect(brandAnswer.length).toBeGreaterThan(0);
    expect(typeof brandAnswer[0]).toBe('object');
    expect(fetched?.brands).toEqual(brandAnswer.map((brand) => brand.name));
    expect(fetched?.nameOptions).toEqual(nameAnswer);
    expect(fetched?.units.every((unit) => typeof unit === 'string')).toBe(true);
    // The module setup's custom fields were asked for.
    expect(Object.keys(fetched?.customFieldSuggestions ?? {}).length).toBeGreaterThan(0);
    expect(await loadCachedAttributeSuggestions(workspace.storeId, workspace.moduleCode, options)).toEqual(fetched);
    expect(warnings).toEqual([]);
  });

  it('takes what each answer gives, sends the time and the keys, and reads any failure as an empty list', async () => {
    const script: Record<string, ScriptedAnswer> = {
      '/universal/attributes/brand': { status: 200, body: { success: true, data: [{ name: 'Alpha' }, 'Beta', { name: '' }, { name: 'Alpha ' }] } },
      '/universal/attributes/category': { status: 500, body: { success: false, message: 'Database busy' } },
      '/universal/attributes/unit': 'drop',
      '/universal/attributes/unique/name': { status: 200, body: { success: true, data: ['Kurta', ' Kurta ', 'kurta'] } },
      '/universal/attributes/unique/hsn': { status: 200, body: { success: true, data: [6109, '6109'] } },
      '/universal/attributes/size': { status: 200, body: { success: false, data: ['XL'] } },
      '/universal/attributes/color': { status: 200, body: { success: true, data: { name: 'not a list' } } },
      '/universal/attributes/custom-suggest': { status: 200, body: { success: true, data: { fabric: ['Silk'], 'size system': ['UK'] } } },
    };
    const scripted = await startScriptedService(script);
    try {
      const options = { platform: createTestPlatform(), area: memoryArea() };
      const fetched = await fetchAttributeSuggestions(clientFor(scripted.baseUrl).client, orgId, moduleCode, ['fabric', 'size system'], options);
      expect(fetched).toEqual({
        ...emptySuggestions(),
        brands: ['Alpha', 'Beta'],
        nameOptions: ['Kurta', 'kurta'],
        hsnOptions: ['6109'],
        customFieldSuggestions: { fabric: ['Silk'], 'size system': ['UK'] },
      });
      expect(scripted.requests).toContain(`/universal/attributes/custom-suggest?keys=fabric%2Csize%20system&t=${TEST_NOW}`);
      expect(scripted.requests.filter((url) => url.endsWith(`?t=${TEST_NOW}`))).toHaveLength(8);
      expect(await loadCachedAttributeSuggestions(orgId, moduleCode, options)).toEqual(fetched);
    } finally {
      await scripted.stop();
    }
  });

  it('replaces only the lists that arrived when some requests fail: the others keep what the cache had', async () => {
    const scripted = await startScriptedService({
      '/universal/attributes/brand': { status: 200, body: { success: true, data: ['Beta'] } },
      '/universal/attributes/category': { status: 503, body: { success: false, message: 'Down for maintenance' } },
      '/universal/attributes/unit': 'drop',
      '/universal/attributes/unique/name': { status: 200, body: { success: true, data: [] } },
      '/universal/attributes/custom-suggest': 'drop',
    });
    try {
      const options = { platform: createTestPlatform(), area: memoryArea() };
      const previous = {
        ...emptySuggestions(), brands: ['Alpha'], categories: ['Shirts'], units: ['mtr'], nameOptions: ['Old kurta'],
        customFieldSuggestions: { fabric: ['Silk'] },
      };
      await saveAttributeSuggestionsCache(previous, orgId, moduleCode, options);
      const fetched = await fetchAttributeSuggestions(clientFor(scripted.baseUrl).client, orgId, moduleCode, ['fabric'], options);
      expect(fetched).toMatchObject({
        brands: ['Beta'], categories: ['Shirts'], units: ['mtr'], nameOptions: [], customFieldSuggestions: { fabric: ['Silk'] },
      });
      expect(await loadCachedAttributeSuggestions(orgId, moduleCode, options)).toEqual(fetched);
    } finally {
      await scripted.stop();
    }
  });

  it('keeps the previous cache when every request fails', async () => {
    const failing: ScriptedAnswer = { status: 503, body: { success: false, message: 'Down for maintenance' } };
    const scripted = await startScriptedService({
      '/universal/attributes/brand': 'drop',
      '/universal/attributes/unique/name': { status: 200, body: { success: false, data: ['Kurta'] } },
      '/universal/attributes/custom-suggest': { status: 200, body: { success: true, data: {} } },
      ...Object.fromEntries(['category', 'unit', 'unique/hsn', 'unique/design', 'size', 'color'].map((path) => [`/universal/attributes/${path}`, failing])),
    });
    try {
      const options = { platform: createTestPlatform(), area: memoryArea() };
      const previous = { ...emptySuggestions(), brands: ['Alpha'] };
      await saveAttributeSuggestionsCache(previous, orgId, moduleCode, options);
      const client = clientFor(scripted.baseUrl).client;
      for (const keys of [undefined, ['fabric']]) {
        expect(await fetchAttributeSuggestions(client, orgId, moduleCode, keys, options)).toEqual(previous);
      }
      expect(scripted.requests).toHaveLength(17);
      expect(await loadCachedAttributeSuggestions(orgId, moduleCode, options)).toEqual(previous);
    } finally {
      await scripted.stop();
    }
  });

  it('logs a failed refresh with its message and gives nothing', async () => {
    await signInWithWorkspace(service.baseUrl);
    const sql = createSqlStandIn();
    sql.open = () => Promise.reject(new Error('disk I/O error'));
    const options = { platform: createTestPlatform({ sql }), area: memoryArea(), client: clientFor(service.baseUrl).client };
    expect(await refreshAttributeSuggestions(options)).toBeNull();
    expect(warnings).toEqual([['Attribute suggestion cache refresh failed:', 'disk I/O error']]);
  });
});
