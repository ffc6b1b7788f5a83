import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { platformWithoutHost } from '../platform';
import type { Platform } from '../platform';
import { captureWarnings } from '../platform/testing/consoleWarnings';
import { localServiceForSuite } from '../platform/testing/localService';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { ApiError } from '../session/apiClient';
import { clientFor, freshSession, signInWithWorkspace } from '../session/testing/serviceSession';
import { markOffline, probeReachability } from '../session/reachability';
import {
  currentPool, offlineBillingReadiness, reserveInvoiceNumber, returnInvoiceNumber, storePoolAllocation, takeNextInvoiceNumber, type PoolAllocation,
} from './invoicePool';
import { openDatabase } from './localDatabase';

const STORE = 'store-1';
const noPool = { ok: false, reason: 'no_invoice_pool', message: 'No invoice numbers allocated. Sync online before final offline billing.' };
const exhausted = { ok: false, reason: 'pool_exhausted', message: 'Invoice number pool exhausted. Sync online to allocate more numbers.' };

describe('invoice number pool', () => {
  it('hands out a whole range once, then is exhausted', async () => {
    const p = createTestPlatform();
    expect(await offlineBillingReadiness(p, STORE)).toEqual(noPool);
    await storePoolAllocation({ allocationId: 'a-1', rangeStart: 1, rangeEnd: 300, nextSequence: 1, prefix: 'INV-', status: 'active' }, p, STORE);
    expect(await offlineBillingReadiness(p, STORE)).toEqual({ ok: true });

    expect(await takeNextInvoiceNumber(p, STORE)).toEqual({ invoiceNumber: 'INV-1', sequence: 1, remaining: 299 });
    for (let sequence = 2; sequence < 300; sequence += 1) await takeNextInvoiceNumber(p, STORE);
    expect(await currentPool(p, STORE)).toMatchObject({ next_sequence: 300, status: 'active' });
    expect(await takeNextInvoiceNumber(p, STORE)).toEqual({ invoiceNumber: 'INV-300', sequence: 300, remaining: 0 });
    expect(await currentPool(p, STORE)).toMatchObject({ allocation_id: 'a-1', next_sequence: 301, status: 'exhausted' });
    expect(await offlineBillingReadiness(p, STORE)).toEqual(exhausted);
    expect(await takeNextInvoiceNumber(p, STORE)).toBeNull();
  });

  it('keeps the credit note numbers in a pool of their own beside the invoice numbers', async () => {
    const p = createTestPlatform();
    await storePoolAllocation({ allocationId: 'a-1', rangeStart: 41, rangeEnd: 300, prefix: 'ALP-' }, p, STORE);
    await storePoolAllocation({ allocationId: 'c-1', rangeStart: 1, rangeEnd: 1, prefix: 'CN-ALP-' }, p, STORE, 'credit_note');
    // A new credit note range replaces the old credit note range only.
    await storePoolAllocation({ allocationId: 'c-2', rangeStart: 7, rangeEnd: 8 }, p, STORE, 'credit_note');
    expect((await takeNextInvoiceNumber(p, STORE, 'credit_note'))?.invoiceNumber).toBe('CN-7');
    expect((await takeNextInvoiceNumber(p, STORE))?.invoiceNumber).toBe('ALP-41');
    expect((await takeNextInvoiceNumber(p, STORE, 'credit_note'))?.invoiceNumber).toBe('CN-8');
    expect(await takeNextInvoiceNumber(p, STORE, 'credit_note')).toBeNull();
    expect(await offlineBillingReadiness(p, STORE)).toEqual({ ok: true });
  });

  it('takes back the number it handed out last, and no other', async () => {
    const p = createTestPlatform();
    await storePoolAllocation({ allocationId: 'a-1', rangeStart: 1, rangeEnd: 2, nextSequence: 1, prefix: 'INV-', status: 'active' }, p, STORE);
    await takeNextInvoiceNumber(p, STORE);
    await takeNextInvoiceNumber(p, STORE);
    expect(await currentPool(p, STORE)).toMatchObject({ next_sequence: 3, status: 'exhausted' });

    expect(await returnInvoiceNumber('INV-1', p, STORE)).toBe(false);
    expect(await returnInvoiceNumber('OTHER-2', p, STORE)).toBe(false);
    expect(await returnInvoiceNumber('INV-2', p, STORE)).toBe(true);
    expect(await currentPool(p, STORE)).toMatchObject({ next_sequence: 2, status: 'active' });
    expect((await takeNextInvoiceNumber(p, STORE))?.invoiceNumber).toBe('INV-2');
  });

  it('fills in a missing next number and prefix, and a new allocation replaces the old one whole', async () => {
    const p = createTestPlatform();
    await storePoolAllocation({ id: 7, rangeStart: '5001', rangeEnd: '5100' }, p, STORE);
    expect(await currentPool(p, STORE)).toMatchObject({ allocation_id: '7', range_start: 5001, next_sequence: 5001, prefix: 'INV-', status: 'active' });
    expect((await takeNextInvoiceNumber(p, STORE))?.invoiceNumber).toBe('INV-5001');

    await storePoolAllocation({ allocationId: 'a-2', rangeStart: 9001, rangeEnd: 9300, prefix: 'MFH/' }, p, STORE);
    expect(await (await openDatabase(p))!.select('SELECT allocation_id, next_sequence FROM invoice_pool')).toEqual([
      { allocation_id: 'a-2', next_sequence: 9001 },
    ]);
    expect((await takeNextInvoiceNumber(p, STORE))?.invoiceNumber).toBe('MFH/9001');
  });

  it('counts a row whose next number lies past its end as exhausted, whatever its status says', async () => {
    const p = createTestPlatform();
    await storePoolAllocation({ rangeStart: 1, rangeEnd: 10, nextSequence: 11, status: 'active' }, p, STORE);
    expect(await offlineBillingReadiness(p, STORE)).toEqual(exhausted);
    expect(await takeNextInvoiceNumber(p, STORE)).toBeNull();
  });

  it('never gives one number twice when takers overlap', async () => {
    const p = createTestPlatform();
    await storePoolAllocation({ rangeStart: 1, rangeEnd: 12 }, p, STORE);
    const taken = await Promise.all([...Array(15)].map(() => takeNextInvoiceNumber(p, STORE)));
    const numbers = taken.filter((number) => number !== null).map((number) => number.invoiceNumber);
    expect(new Set(numbers).size).toBe(12);
    expect(taken.filter((number) => number === null)).toHaveLength(3);
  });

  it('keeps one pool per store: a store without numbers of its own is not ready, and its neighbour\'s stay untouched', async () => {
    const p = createTestPlatform();
    await storePoolAllocation({ allocationId: 'a', rangeStart: 1, rangeEnd: 300 }, p, 'store-a');
    expect(await offlineBillingReadiness(p, 'store-b')).toEqual(noPool);
    expect(await takeNextInvoiceNumber(p, 'store-b')).toBeNull();
    await storePoolAllocation({ allocationId: 'b', rangeStart: 601, rangeEnd: 900 }, p, 'store-b');
    expect((await takeNextInvoiceNumber(p, 'store-b'))?.invoiceNumber).toBe('INV-601');
    expect(await currentPool(p, 'store-a')).toMatchObject({ allocation_id: 'a', next_sequence: 1 });
  });

  it.each([
    ['no range at all', {}],
    ['a range that ends before it starts', { rangeStart: 10, rangeEnd: 5 }],
    ['numbers that are not whole', { rangeStart: 'x', rangeEnd: 20 }],
    ['a next number outside the range', { rangeStart: 1, rangeEnd: 20, nextSequence: 40 }],
  ])('keeps the old pool when an allocation holds %s', async (_, allocation) => {
    const p = createTestPlatform();
    await storePoolAllocation({ allocationId: 'old', rangeStart: 1, rangeEnd: 10 }, p, STORE);
    expect(await storePoolAllocation(allocation as PoolAllocation, p, STORE)).toBe(false);
    expect(await currentPool(p, STORE)).toMatchObject({ allocation_id: 'old' });
  });

  it('has no pool and no readiness outside the desktop host', async () => {
    const p = platformWithoutHost();
    await storePoolAllocation({ rangeStart: 1, rangeEnd: 10 }, p, STORE);
    expect(await currentPool(p, STORE)).toBeNull();
    expect(await takeNextInvoiceNumber(p, STORE)).toBeNull();
    expect(await offlineBillingReadiness(p, STORE)).toEqual({ ok: false, reason: 'no_cache', message: 'Offline cache is not available.' });
  });
});

describe('reserving the number of a new bill', () => {
  const service = localServiceForSuite();
  let p: Platform;
  let warnings: unknown[][] = [];
  beforeEach(async () => {
    await freshSession();
    p = createTestPlatform();
    warnings = captureWarnings();
  });
  afterEach(() => vi.restoreAllMocks());

  const serviceClient = () => clientFor(service.baseUrl).client;

  it('takes the service\'s number while online and leaves the pool alone', async () => {
    await signInWithWorkspace(service.baseUrl);
    await storePoolAllocation({ rangeStart: 1, rangeEnd: 300 }, p);
    await probeReachability(serviceClient());
    const first = await reserveInvoiceNumber(p, serviceClient);
    const second = await reserveInvoiceNumber(p, serviceClient);
    expect(first).toMatch(/\d+$/);
    expect(second).not.toBe(first);
    expect(await currentPool(p)).toMatchObject({ next_sequence: 1 });
    expect(warnings).toEqual([]);
  });

  it('falls back to the store\'s pool with a warning when the service refuses', async () => {
    await signInWithWorkspace(service.baseUrl);
    await storePoolAllocation({ rangeStart: 41, rangeEnd: 300 }, p);
    await probeReachability(serviceClient());
    // The service refuses a device id it cannot read.
    const refusing = () => ({ ...serviceClient(), post: () => Promise.reject(new ApiError('Request failed with status code 400', { url: '' },
      { data: { success: false, message: 'Device id is required' }, status: 400, statusText: '', headers: {}, request: { url: '' } })) });
    expect(await reserveInvoiceNumber(p, refusing)).toBe('INV-41');
    expect(warnings).toHaveLength(1);
    expect(warnings[0][0]).toBe('Online invoice reserve failed, trying local pool.');
    expect(typeof warnings[0][1]).toBe('string');
  });

  it('does not ask the service while offline, and makes a number from the clock without a pool', async () => {
    await signInWithWorkspace(service.baseUrl);
    markOffline();
    const asked = vi.fn(serviceClient);
    expect(await reserveInvoiceNumber(p, asked)).toBe('INV-600000');
    await storePoolAllocation({ rangeStart: 1, rangeEnd: 300 }, p);
    expect(await reserveInvoiceNumber(p, asked)).toBe('INV-1');
    expect(asked).not.toHaveBeenCalled();
    expect(warnings).toEqual([]);
  });
});
