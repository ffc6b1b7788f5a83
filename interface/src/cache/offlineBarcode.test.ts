import { describe, expect, it } from 'vitest';
import { platformWithoutHost } from '../platform';
import { createTestPlatform, TEST_NOW } from '../platform/testing/testPlatform';
import { getMetaValue, setMetaValue } from './metaStore';
import { barcodeNormalForm, nextOfflineBarcode } from './offlineBarcode';

const workspace = { orgId: 'store-1', moduleCode: 'POS_GARMENT' };
const device = 'b2c1d0e4-5f6a-4b7c-8d9e-0a1b2c9f3a2c';

describe('next offline barcode', () => {
  it('starts at the given value and counts up per workspace and device', async () => {
    const p = createTestPlatform();
    const request = { ...workspace, prefix: 'sku-', deviceId: device, startAt: 10000 };
    expect(await nextOfflineBarcode(request, p)).toBe('SKU-9F3A2C-10000');
    expect(await nextOfflineBarcode(request, p)).toBe('SKU-9F3A2C-10001');
    expect(await getMetaValue('barcode_seq:store-1:POS_GARMENT:9F3A2C', p)).toBe('10002');
    // Once a sequence is stored, a changed starting value no longer matters.
    expect(await nextOfflineBarcode({ ...request, startAt: 500 }, p)).toBe('SKU-9F3A2C-10002');
    // Another module of the same store and another device have sequences of their own.
    expect(await nextOfflineBarcode({ ...request, moduleCode: 'POS_PHARMA' }, p)).toBe('SKU-9F3A2C-10000');
    expect(await nextOfflineBarcode({ ...request, deviceId: 'ab-12' }, p)).toBe('SKU-AB12-10000');
  });

  it.each([
    ['defaults', {}, 'SKU-LOCAL-10000'],
    ['prefix with nothing usable', { prefix: ' -- ' }, 'SKU-LOCAL-10000'],
    ['prefix normalised', { prefix: ' ab.c/d ' }, 'ABCD-LOCAL-10000'],
    ['device id with nothing usable', { deviceId: '---' }, 'SKU-LOCAL-10000'],
    ['short device id', { deviceId: 'x1' }, 'SKU-X1-10000'],
    ['start zero', { startAt: 0 }, 'SKU-LOCAL-10000'],
    ['start not a number', { startAt: 'abc' }, 'SKU-LOCAL-10000'],
    ['start as text', { startAt: '250' }, 'SKU-LOCAL-00250'],
    ['start below 1', { startAt: -5 }, 'SKU-LOCAL-00001'],
    ['start padded to five digits', { startAt: 7 }, 'SKU-LOCAL-00007'],
    ['start longer than five digits', { startAt: 123456 }, 'SKU-LOCAL-123456'],
  ])('first barcode: %s', async (_case, options, barcode) => {
    expect(await nextOfflineBarcode({ ...workspace, ...options }, createTestPlatform())).toBe(barcode);
  });

  it.each([
    ['a stored number', '42', 'SKU-LOCAL-00042'],
    ['zero', '0', 'SKU-LOCAL-10000'],
    ['not a number', 'x', 'SKU-LOCAL-10000'],
    ['empty text', '', 'SKU-LOCAL-10000'],
  ])('uses the stored sequence only when it holds a number above 0: %s', async (_case, stored, barcode) => {
    const p = createTestPlatform();
    await setMetaValue('barcode_seq:store-1:POS_GARMENT:LOCAL', stored, p);
    expect(await nextOfflineBarcode(workspace, p)).toBe(barcode);
  });

  it('never hands the same barcode to overlapping calls', async () => {
    const p = createTestPlatform();
    const request = { ...workspace, deviceId: device };
    const barcodes = await Promise.all(Array.from({ length: 50 }, () => nextOfflineBarcode(request, p)));
    expect(new Set(barcodes).size).toBe(50);
    expect([...barcodes].sort()).toEqual(Array.from({ length: 50 }, (_, i) => `SKU-9F3A2C-${10000 + i}`));
    expect(await getMetaValue('barcode_seq:store-1:POS_GARMENT:9F3A2C', p)).toBe('10050');
  });

  it('goes on after a failed call for the same key', async () => {
    const good = createTestPlatform();
    const broken = createTestPlatform({
      sql: { ...good.sql!, select: () => Promise.reject(new Error('database is locked')) },
    });
    const [failed, next] = await Promise.allSettled([
      nextOfflineBarcode(workspace, broken),
      nextOfflineBarcode(workspace, good),
    ]);
    expect(failed).toMatchObject({ status: 'rejected', reason: new Error('database is locked') });
    expect(next).toEqual({ status: 'fulfilled', value: 'SKU-LOCAL-10000' });
  });

  it.each([
    ['no host', platformWithoutHost(), workspace],
    ['no store', createTestPlatform(), { ...workspace, orgId: '' }],
    ['no module', createTestPlatform(), { ...workspace, moduleCode: '' }],
  ])('falls back to the time without storing anything: %s', async (_case, p, request) => {
    const clock = { ...p, now: () => TEST_NOW + 345 };
    expect(await nextOfflineBarcode({ ...request, prefix: 'tag' }, clock)).toBe(`TAG-OFF-${String(TEST_NOW + 345).slice(-8)}`);
    expect(await nextOfflineBarcode(request, clock)).toMatch(/^SKU-OFF-\d{8}$/);
    expect(await getMetaValue('barcode_seq:store-1:POS_GARMENT:LOCAL', clock)).toBe('');
  });

  it('normal form keeps only capital letters and digits', () => {
    expect(barcodeNormalForm('  ab-9_f é ', 'X')).toBe('AB9F');
    expect(barcodeNormalForm(undefined, 'X')).toBe('X');
  });
});
