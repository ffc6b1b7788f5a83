import { beforeEach, describe, expect, it } from 'vitest';
import { emptySuggestions, type AttributeSuggestions } from '../../cache/attributeScan';
import { localServiceForSuite } from '../../platform/testing/localService';
import { createTestPlatform } from '../../platform/testing/testPlatform';
import { clientFor, freshSession, recordingClientFor, signInWithModule } from '../../session/testing/serviceSession';
import { STANDARD_UNITS } from '../../sync/suggestionRecord';
import { loadAttributeSuggestionsCache } from '../../sync/referenceCaches';
import { memoryArea } from '../../sync/referenceTesting';
import type { ColumnDefinition, QuickAddContext } from './quickAddColumns';
import { applySuggestionRecord, loadQuickAddSuggestions, type SuggestionRecord } from './quickAddSuggestions';

const unreachable = () => clientFor('http://127.0.0.1:1/api').client;
const fabric: ColumnDefinition = { source: 'custom', key: 'fabric', name: 'Fabric', type: 'TEXT', options: [' Cotton', 'Silk', ''] };

describe('quick-add suggestions', () => {
  const service = localServiceForSuite();
  let saved: AttributeSuggestions[];
  beforeEach(async () => {
    await freshSession();
    saved = [];
  });

  const load = (client: ReturnType<typeof unreachable>, context: QuickAddContext, cached: SuggestionRecord | null = null, columnConfig: ColumnDefinition[] = []) =>
    loadQuickAddSuggestions({
      client, context, columnConfig, now: 1767225600000,
      loadAttributeSuggestionsCache: async () => cached,
      saveAttributeSuggestionsCache: (record) => void saved.push(record),
    });

  it('takes the garment lists from the garment paths, adds the standard units and caches the record', async () => {
    await signInWithModule(service.baseUrl, 'POS_GARMENT');
    const { client, calls } = recordingClientFor(service.baseUrl);
    const record = await load(client, 'garment');
    expect(calls.map((call) => call.url).sort()).toEqual(
      ['brand', 'category', 'color', 'size', 'unique/design', 'unique/hsn', 'unique/name', 'unit'].map((path) => `/garment/attributes/${path}?t=1767225600000`),
    );
    expect(record.brands!.length).toBeGreaterThan(0);
    expect(record.sizeMasterOptions!.length).toBeGreaterThan(0);
    expect(record.units).toEqual(expect.arrayContaining(STANDARD_UNITS));
    expect(saved).toEqual([record]);
  });

  it('in the universal context also asks for the module setup\'s units and the custom values', async () => {
    await signInWithModule(service.baseUrl, 'POS_PHARMA');
    const { client, calls } = recordingClientFor(service.baseUrl);
    const record = await load(client, 'universal', null, [{ source: 'system', id: 'name' }, fabric]);
    const urls = calls.map((call) => call.url);
    expect(urls).toContain('/universal/settings/setup?t=1767225600000');
    expect(urls).toContain(`/universal/attributes/custom-suggest?keys=${encodeURIComponent('name,fabric,manufacturer,sku,description')}&t=1767225600000`);
    expect(urls.filter((url) => url.startsWith('/universal/attributes/brand'))).toHaveLength(1);
    expect(record.customFieldSuggestions!.fabric.slice(0, 2)).toEqual(['Cotton', 'Silk']);
    expect(record.units!.length).toBeGreaterThan(0);
  });

  it('falls back to the cached record when the service gives nothing, else to the standard units', async () => {
    const cached = { ...emptySuggestions(), brands: ['Raymond'], units: ['mtr'] };
    expect(await load(unreachable(), 'garment', cached)).toBe(cached);
    expect(await load(unreachable(), 'universal', null, [fabric])).toEqual({ units: STANDARD_UNITS, customFieldSuggestions: { fabric: ['Cotton', 'Silk'] } });
    expect(saved).toEqual([]);
  });

  it('keeps the cached list of a kind whose request failed, and takes the rest from the service', async () => {
    await signInWithModule(service.baseUrl, 'POS_GARMENT');
    const real = clientFor(service.baseUrl).client;
    const client = { ...real, get: ((url, options) => (url.includes('/category')
      ? Promise.reject(new Error('connection reset')) : real.get(url, options))) as typeof real.get };
    const cached = { ...emptySuggestions(), brands: ['Old brand'], categories: ['Cached category'] };
    const record = await load(client, 'garment', cached);
    expect(record.categories).toEqual(['Cached category']);
    expect(record.brands!.length).toBeGreaterThan(0);
    expect(record.brands).not.toContain('Old brand');
    expect(saved).toEqual([record]);
  });

  it('with nothing cached for the workspace offers the standard units', async () => {
    const options = { platform: createTestPlatform(), area: memoryArea() };
    await signInWithModule(service.baseUrl, 'POS_GARMENT');
    const record = await loadQuickAddSuggestions({
      client: unreachable(), context: 'garment', now: 1,
      loadAttributeSuggestionsCache: () => loadAttributeSuggestionsCache(undefined, undefined, options),
      saveAttributeSuggestionsCache: () => undefined,
    });
    expect(applySuggestionRecord(emptySuggestions(), record, []).units).toEqual(STANDARD_UNITS);
  });
});

describe('applying a suggestion record', () => {
  it('replaces the lists it has, keeps units when it has none, and adds custom values to the configured options', () => {
    const current = { ...emptySuggestions(), brands: ['Old'], units: ['pcs'], categories: ['Shirts'] };
    const next = applySuggestionRecord(current, { brands: ['New'], units: [], customFieldSuggestions: { fabric: ['Linen', 'Silk'], sku: ['A1'] } }, [fabric]);
    expect(next).toMatchObject({ brands: ['New'], units: ['pcs'], categories: ['Shirts'] });
    expect(next.customFieldSuggestions).toEqual({ fabric: ['Cotton', 'Silk', 'Linen'], sku: ['A1'] });
  });
});
