import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Platform } from '../platform';
import { captureWarnings } from '../platform/testing/consoleWarnings';
import { localServiceForSuite } from '../platform/testing/localService';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { cacheCounts } from '../cache/catalogue';
import { clientFor, freshSession, signInWithWorkspace } from '../session/testing/serviceSession';
import { enqueue } from './syncQueue';
import { fullDownload, sync, uploadOnly } from './syncEntryPoints';

// Every full download of a demo store takes seconds here.
describe('sync entry points against the local billing service', { timeout: 60000 }, () => {
  const service = localServiceForSuite();
  let p: Platform;
  let workspace: { storeId: string; moduleCode: string };
  beforeEach(async () => {
    await freshSession();
    p = createTestPlatform();
    captureWarnings();
    workspace = await signInWithWorkspace(service.baseUrl);
  });
  afterEach(() => vi.restoreAllMocks());

  const online = () => clientFor(service.baseUrl).client;
  const unreachable = () => clientFor('https://billing.example.in/api').client;

  /** A final sale the service refuses every time: it has no items. */
  const refusedSale = () => enqueue('sale.final', {
    orgId: workspace.storeId, moduleCode: workspace.moduleCode, invoiceNumber: 'INV-REFUSED-1', items: [],
  }, undefined, p);

  const products = async () => (await cacheCounts(workspace.storeId, workspace.moduleCode, p)).productCount;

  it('says so when the service cannot be reached', async () => {
    const offline = { skipped: true, reason: 'offline' };
    expect(await sync(p, unreachable)).toEqual(offline);
    expect(await uploadOnly(p, unreachable)).toEqual(offline);
    expect(await fullDownload(p, unreachable)).toEqual(offline);
  });

  it('full download waits while anything is left to upload; upload only just uploads', async () => {
    await refusedSale();
    const blocked = await fullDownload(p, online);
    expect(blocked).toMatchObject({ queue: { failed: 1, remaining: 1 }, sync: null, blocked: true });
    expect(await products()).toBe(0);

    expect(await uploadOnly(p, online)).toMatchObject({ queue: { processed: 0, failed: 1 } });
  });

  it('sync downloads even when entries fail: the first time in full, then what changed', async () => {
    await refusedSale();
    const first = await sync(p, online);
    expect(first).toMatchObject({ queue: { failed: 1 }, sync: { totalCustomers: expect.any(Number) } });
    expect(await products()).toBeGreaterThan(0);

    const second = await sync(p, online);
    expect(second).toMatchObject({ queue: { failed: 1 }, sync: { productCount: 0, customerCount: 0 } });
  });

  it('full download with nothing waiting fills the cache', async () => {
    const result = await fullDownload(p, online);
    expect(result).toMatchObject({ queue: { processed: 0, failed: 0, remaining: 0 }, sync: { totalProducts: expect.any(Number) } });
    expect(result).not.toHaveProperty('blocked');
    expect(await products()).toBeGreaterThan(0);
  });
});
