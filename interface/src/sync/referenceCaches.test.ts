import { beforeEach, describe, expect, it } from 'vitest';
import { emptySuggestions } from '../cache/attributeScan';
import { getMetaValue, setMetaValue } from '../cache/metaStore';
import { platformWithoutHost } from '../platform';
import type { Platform } from '../platform';
import { localServiceForSuite } from '../platform/testing/localService';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { ApiError } from '../session/apiClient';
import { storeWorkspace } from '../session/sessionStore';
import { clientFor, freshSession, signInWithWorkspace } from '../session/testing/serviceSession';
import {
  fetchAttributeSuggestions, loadAttributeSuggestionsCache, loadCachedAttributeSuggestions, loadModuleSetup,
  loadOrganizationSettingsCache, refreshAttributeSuggestions, refreshModuleSetup, refreshOrganizationSettings,
  saveAttributeSuggestionsCache, saveModuleSetup, saveOrganizationSettingsCache,
} from './referenceCaches';
import { memoryArea, startScriptedService } from './referenceTesting';

const orgId = 'store-7';
const moduleCode = 'POS_PHARMA';
const cachedAt = '2026-01-01T00:00:00.000Z';

const setup = { blueprint: { systemFields: ['hsn'], customFields: [] }, globalDefaults: { defaultUnits: ['strip'] } };
const settings = { name: 'Sri Jaya Medicals', barcodePrefix: 'SJM', barcodeSequence: 10000 };
const suggestions = { ...emptySuggestions(), brands: ['Cipla'] };

type Options = { platform: Platform; area: ReturnType<typeof memoryArea> };

// The three records, each with its save and load for a given workspace and the keys it is kept under.
const records = [
  {
    record: 'module setup', data: setup, metaKey: 'module_setup:store-7:POS_PHARMA', localKey: 'tavorin_module_setup_store-7_POS_PHARMA',
    save: (o: Options) => saveModuleSetup(orgId, moduleCode, setup, o),
    load: async (o: Options) => (await loadModuleSetup(orgId, moduleCode, o))?.data ?? null,
  },
  {
    record: 'organisation settings', data: settings, metaKey: 'org_settings:store-7:POS_PHARMA', localKey: 'tavorin_org_settings_store-7_POS_PHARMA',
    save: (o: Options) => saveOrganizationSettingsCache(settings, orgId, moduleCode, o),
    load: async (o: Options) => (await loadOrganizationSettingsCache(orgId, moduleCode, o))?.data ?? null,
  },
  {
    record: 'attribute suggestions', data: suggestions, metaKey: 'attribute_suggestions:store-7:POS_PHARMA',
    localKey: 'tavorin_attribute_suggestions_store-7_POS_PHARMA',
    save: (o: Options) => saveAttributeSuggestionsCache(suggestions, orgId, moduleCode, o),
    load: (o: Options) => loadCachedAttributeSuggestions(orgId, moduleCode, o),
  },
];

describe('cached reference records', () => {
  beforeEach(() => freshSession());

  it.each(records)('$record: the same envelope in the meta store and the web view storage', async ({ data, metaKey, localKey, save, load }) => {
    const options = { platform: createTestPlatform(), area: memoryArea() };
    await save(options);
    const text = await getMetaValue(metaKey, options.platform);
    expect(JSON.parse(text)).toEqual({ cachedAt, data });
    expect(options.area.values.get(localKey)).toBe(text);
    expect(await load(options)).toEqual(data);
    // Nothing else lands in the web view storage.
    expect([...options.area.values.keys()]).toEqual([localKey]);
  });

  it.each(records)('$record: a copy saved outside the host is found inside it, and the meta store wins over it', async ({ data, metaKey, save, load }) => {
    const area = memoryArea();
    await save({ platform: platformWithoutHost(), area });
    const inside = { platform: createTestPlatform(), area };
    expect(await getMetaValue(metaKey, inside.platform)).toBe('');
    expect(await load(inside)).toEqual(data);

    await setMetaValue(metaKey, JSON.stringify({ cachedAt, data: { from: 'meta store' } }), inside.platform);
    expect(await load(inside)).toEqual({ from: 'meta store' });
  });

  it.each([
    ['text that is not JSON', '{"cachedAt":'],
    ['an envelope without data', '{"cachedAt":"2026-01-01T00:00:00.000Z"}'],
    ['an envelope whose data is null', '{"cachedAt":"2026-01-01T00:00:00.000Z","data":null}'],
    ['a list in place of the envelope', '[{"data":{}}]'],
  ])('reads %s as nothing cached, in either place', async (_case, text) => {
    for (const { metaKey, localKey, load } of records) {
      const options = { platform: createTestPlatform(), area: memoryArea() };
      options.area.setItem(localKey, text);
      expect(await load(options)).toBeNull();
      await setMetaValue(metaKey, text, options.platform);
      options.area.setItem(localKey, JSON.stringify({ cachedAt, data: {} }));
      expect(await load(options)).toBeNull();
    }
  });

  it('reads cached suggestions that are not a record as nothing cached', async () => {
    const options = { platform: createTestPlatform(), area: memoryArea() };
    await setMetaValue('attribute_suggestions:store-7:POS_PHARMA', JSON.stringify({ cachedAt, data: ['Cipla'] }), options.platform);
    expect(await loadCachedAttributeSuggestions(orgId, moduleCode, options)).toBeNull();
  });

  it('takes the workspace from the session where none is given, and does nothing without one', async () => {
    const options = { platform: createTestPlatform(), area: memoryArea() };
    await saveOrganizationSettingsCache(settings, null, null, options);
    await saveAttributeSuggestionsCache(suggestions, undefined, undefined, options);
    await saveModuleSetup('', moduleCode, setup, options);
    expect(options.area.values.size).toBe(0);
    expect(await loadOrganizationSettingsCache(undefined, undefined, options)).toBeNull();
    expect(await loadAttributeSuggestionsCache(undefined, undefined, options)).toBeNull();

    const service = await startScriptedService({});
    try {
      const { client } = clientFor(service.baseUrl);
      expect(await refreshModuleSetup(client, options)).toBeNull();
      expect(await refreshOrganizationSettings(client, options)).toBeNull();
      expect(await fetchAttributeSuggestions(client, undefined, undefined, ['hsn'], options)).toBeNull();
      expect(await refreshAttributeSuggestions({ ...options, client })).toBeNull();
      expect(service.requests).toEqual([]);
    } finally {
      await service.stop();
    }

    storeWorkspace(orgId, 'Sri Jaya Medicals', moduleCode);
    await saveOrganizationSettingsCache(settings, undefined, undefined, options);
    await saveOrganizationSettingsCache({ name: 'Other store' }, 'store-8', undefined, options);
    await saveOrganizationSettingsCache(null, undefined, undefined, options);
    expect(await loadOrganizationSettingsCache(undefined, undefined, options)).toEqual({ cachedAt, data: settings });
    expect((await loadOrganizationSettingsCache('store-8', moduleCode, options))?.data).toEqual({ name: 'Other store' });
  });
});

describe('refreshing from the billing service', () => {
  const service = localServiceForSuite();
  beforeEach(() => freshSession());

  it('caches the organisation settings and the module setup of the session\'s workspace', async () => {
    const workspace = await signInWithWorkspace(service.baseUrl);
    const options = { platform: createTestPlatform(), area: memoryArea() };
    const { client } = clientFor(service.baseUrl);

    const organisation = await refreshOrganizationSettings(client, options);
    expect(organisation).toMatchObject({ barcodePrefix: expect.any(String), printPreferences: expect.any(Object) });
    expect(await loadOrganizationSettingsCache(undefined, undefined, options)).toEqual({ cachedAt, data: organisation });

    const moduleSetup = await refreshModuleSetup(client, options);
    expect(moduleSetup).toMatchObject({ blueprint: { systemFields: expect.any(Array) }, globalDefaults: { defaultUnits: expect.any(Array) } });
    expect(await loadModuleSetup(workspace.storeId, workspace.moduleCode, options)).toEqual({ cachedAt, data: moduleSetup });
  });

  it('passes a refused request on and keeps what was cached', async () => {
    const { moduleCode: signedInModule } = await signInWithWorkspace(service.baseUrl);
    const options = { platform: createTestPlatform(), area: memoryArea() };
    // A store that is not the organisation's: the service refuses the workspace.
    storeWorkspace('999999', 'Elsewhere', signedInModule);
    await saveModuleSetup('999999', signedInModule, setup, options);
    const failure = await refreshModuleSetup(clientFor(service.baseUrl).client, options).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ApiError);
    expect((failure as ApiError).response?.status).toBe(403);
    expect((await loadModuleSetup('999999', signedInModule, options))?.data).toEqual(setup);
  });
});
