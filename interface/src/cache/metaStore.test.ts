import { describe, expect, it } from 'vitest';
import { platformWithoutHost } from '../platform';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { openDatabase } from './localDatabase';
import { getMetaValue, setMetaValue, setMetaValues } from './metaStore';

describe('meta store', () => {
  it('stores every value as text, replacing what a key held', async () => {
    const p = createTestPlatform();
    await setMetaValues({ orgId: 'store-1', moduleCode: 'POS_GARMENT', lastSyncAt: 'old' }, p);
    await setMetaValues({ lastSyncAt: '2026-01-01T00:00:00.000Z', count: 12, missing: undefined, nothing: null }, p);

    expect(await getMetaValue('orgId', p)).toBe('store-1');
    expect(await getMetaValue('lastSyncAt', p)).toBe('2026-01-01T00:00:00.000Z');
    expect(await getMetaValue('count', p)).toBe('12');
    expect(await getMetaValue('missing', p)).toBe('');
    expect(await getMetaValue('nothing', p)).toBe('');
    const db = (await openDatabase(p))!;
    expect(await db.select("SELECT typeof(value) AS kind FROM sync_meta WHERE key = 'count'")).toEqual([{ kind: 'text' }]);
  });

  it('answers empty text for an absent key and ignores a write under an empty key', async () => {
    const p = createTestPlatform();
    await setMetaValue('', 'lost', p);
    expect(await getMetaValue('lastBootstrapAt', p)).toBe('');
    const db = (await openDatabase(p))!;
    expect(await db.select('SELECT * FROM sync_meta')).toEqual([]);
  });

  it('keeps keys apart that differ only in letter case or by a wildcard', async () => {
    const p = createTestPlatform();
    await setMetaValue('org_settings:S1:POS_GARMENT', 'garment', p);
    expect(await getMetaValue('org_settings:s1:pos_garment', p)).toBe('');
    expect(await getMetaValue('org_settings:S1:POS%', p)).toBe('');
  });

  it('reads empty text and writes nothing outside the host', async () => {
    const p = platformWithoutHost();
    await setMetaValues({ lastSyncAt: 'now' }, p);
    await setMetaValue('lastSyncAt', 'now', p);
    expect(await getMetaValue('lastSyncAt', p)).toBe('');
  });
});
