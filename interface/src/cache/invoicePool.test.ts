import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { platformWithoutHost } from '../platform';
import type { Platform } from '../platform';
import { captureWarnings } from '../platform/testing/consoleWarnings';
import { localServiceForSuite } from '../platform/testing/localService';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { clearWorkspace } from '../session/sessionStore';
import { clientFor, freshSession, signInWithWorkspace } from '../session/testing/serviceSession';
import { markOffline, probeReachability } from '../sync/reachability';
import {
  currentPool, offlineBillingReadiness, reserveInvoiceNumber, storePoolAllocation, takeNextInvoiceNumber,
} from './invoicePool';
import { openDatabase } from './localDatabase';

const noPool = { ok: false, reason: 'no_invoice_pool', message: 'No invoice numbers allocated. Sync online before final offline billing.' };
const exhausted = { ok: false, reason: 'pool_exhausted', message: 'Invoice number pool exhausted. Sync online to allocate more numbers.' };

describe('invoice number pool', () => {
  it('hands out a whole range once, then is exhausted', async () => {
    const p = createTestPlatform();
    expect(await offlineBillingReadiness(p)).toEqual(noPool);
    await storePoolAllocation({ allocationId: 'a-1', rangeStart: 1, rangeEnd: 300, nextSequence: 1, prefix: 'INV-', status: 'active' }, p);
    expect(await offlineBillingReadiness(p)).toEqual({ ok: true });

    expect(await takeNextInvoiceNumber(p)).toEqual({ invoiceNumber: 'INV-1', sequence: 1, remaining: 299 });
    for (let sequence = 2; sequence < 300; sequence += 1) await takeNextInvoiceNumber(p);
    expect(await currentPool(p)).toMatchObject({ next_sequence: 300, status: 'active' });
    expect(await takeNextInvoiceNumber(p)).toEqual({ invoiceNumber: 'INV-300', sequence: 300, remaining: 0 });
    expect(await currentPool(p)).toMatchObject({ allocation_id: 'a-1', next_sequence: 301, status: 'exhausted' });
    expect(await offlineBillingReadiness(p)).toEqual(exhausted);
    expect(await takeNextInvoiceNumber(p)).toBeNull();
  });

  it('fills in a missing next number and prefix, and a new allocation replaces the old one whole', async () => {
    const p = createTestPlatform();
    await storePoolAllocation({ id: 7, rangeStart: '5001', rangeEnd: '5100' }, p);
    expect(await currentPool(p)).toMatchObject({ allocation_id: '7', range_start: 5001, next_sequence: 5001, prefix: 'INV-', status: 'active' });
    expect((await takeNextInvoiceNumber(p))?.invoiceNumber).toBe('INV-5001');

    await storePoolAllocation({ allocationId: 'a-2', rangeStart: 9001, rangeEnd: 9300, prefix: 'MFH/' }, p);
    expect(await (await openDatabase(p))!.select('SELECT allocation_id, next_sequence FROM invoice_pool')).toEqual([
      { allocation_id: 'a-2', next_sequence: 9001 },
    ]);
    expect((await takeNextInvoiceNumber(p))?.invoiceNumber).toBe('MFH/9001');
  });

  it('counts a row whose next number lies past its end as exhausted, whatever its status says', async () => {
    const p = createTestPlatform();
    await storePoolAllocation({ rangeStart: 1, rangeEnd: 10, nextSequence: 11, status: 'active' }, p);
    expect(await offlineBillingReadiness(p)).toEqual(exhausted);
    expect(await takeNextInvoiceNumber(p)).toBeNull();
  });

  it('never gives one number twice when takers overlap', async () => {
    const p = createTestPlatform();
    await storePoolAllocation({ rangeStart: 1, rangeEnd: 12 }, p);
    const taken = await Promise.all([...Array(15)].map(() => takeNextInvoiceNumber(p)));
    const numbers = taken.filter((number) => number !== null).map((number) => number.invoiceNumber);
    expect(new Set(numbers).size).toBe(12);
    expect(taken.filter((number) => number === null)).toHaveLength(3);
  });

  it('has no pool and no readiness outside the desktop host', async () => {
    const p = platformWithoutHost();
    await storePoolAllocation({ rangeStart: 1, rangeEnd: 10 }, p);
    expect(await currentPool(p)).toBeNull();
    expect(await takeNextInvoiceNumber(p)).toBeNull();
    expect(await offlineBillingReadiness(p)).toEqual({ ok: false, reason: 'no_cache', message: 'Offline cache is not available.' });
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

  it('falls back to the pool with a warning when the service refuses', async () => {
    await signInWithWorkspace(service.baseUrl);
    clearWorkspace();
    await storePoolAllocation({ rangeStart: 41, rangeEnd: 300 }, p);
    await probeReachability(serviceClient());
    expect(await reserveInvoiceNumber(p, serviceClient)).toBe('INV-41');
    expect(warnings).toHaveLength(1);
    expect(warnings[0][0]).toBe('Online invoice reserve failed, trying local pool.');
    expect(typeof warnings[0][1]).toBe('string');
  });

  it('does not ask the service while offline, and makes a number from the clock without a pool', async () => {
    markOffline();
    const asked = vi.fn(serviceClient);
    expect(await reserveInvoiceNumber(p, asked)).toBe('INV-600000');
    await storePoolAllocation({ rangeStart: 1, rangeEnd: 300 }, p);
    expect(await reserveInvoiceNumber(p, asked)).toBe('INV-1');
    expect(asked).not.toHaveBeenCalled();
    expect(warnings).toEqual([]);
  });
});
