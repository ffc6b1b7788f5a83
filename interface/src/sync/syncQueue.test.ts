import { describe, expect, it } from 'vitest';
import { platformWithoutHost } from '../platform';
import { openDatabase } from '../cache/localDatabase';
import { createTestPlatform, TEST_NOW } from '../platform/testing/testPlatform';
import {
  enqueue, loadIdMap, recordIdMapping, selectWaitingEntries, selectWaitingEntriesOfWorkspace, setEntryStatus,
} from './syncQueue';

/** A platform whose clock moves on a millisecond at every reading. */
function tickingPlatform() {
  let now = TEST_NOW;
  return createTestPlatform({ now: () => now++ });
}

const here = { orgId: '3', moduleCode: 'POS_GARMENT' };
const elsewhere = { orgId: '4', moduleCode: 'POS_PHARMA' };

describe('sync queue', () => {
  it('queues an entry as pending with its payload, and refuses outside the desktop host', async () => {
    const p = createTestPlatform();
    expect(await enqueue('sale.final', { invoiceNumber: 'INV-1', ...here }, undefined, p)).toEqual({
      id: '00000000-0000-4000-8000-000000000001', opType: 'sale.final', createdAt: '2026-01-01T00:00:00.000Z',
    });
    await enqueue('customer.create', null, 'q-given', p);
    expect(await selectWaitingEntries(50, p)).toEqual([
      {
        id: 'q-given', opType: 'customer.create', payload: {}, status: 'pending', retries: 0, error: '', createdAt: '2026-01-01T00:00:00.000Z',
        serverInvoiceNumber: '',
      },
      {
        id: '00000000-0000-4000-8000-000000000001', opType: 'sale.final', payload: { invoiceNumber: 'INV-1', ...here },
        status: 'pending', retries: 0, error: '', createdAt: '2026-01-01T00:00:00.000Z', serverInvoiceNumber: '',
      },
    ]);
    await expect(enqueue('sale.final', {}, undefined, platformWithoutHost())).rejects.toThrow('Local database is not available.');
    expect(await selectWaitingEntries(50, platformWithoutHost())).toEqual([]);
  });

  it('takes the oldest waiting entries first and orders them by priority, then by age', async () => {
    const p = tickingPlatform();
    for (const opType of ['sale.final', 'stock.count', 'sale.draft', 'product.quickAdd', 'customer.create', 'sale.final']) {
      await enqueue(opType, here, opType === 'sale.final' ? undefined : opType, p);
    }
    await enqueue('customer.create', here, 'late customer', p);
    const entries = await selectWaitingEntries(6, p);
    expect(entries.map((entry) => entry.id)).toEqual([
      'customer.create', 'product.quickAdd', 'sale.draft',
      '00000000-0000-4000-8000-000000000001', '00000000-0000-4000-8000-000000000002', 'stock.count',
    ]);

    await setEntryStatus('customer.create', 'completed', null, undefined, p);
    await setEntryStatus('sale.draft', 'failed', 'Draft sync failed.', 5, p);
    // An entry past the retry limit waits for the cashier, not for a run.
    const waiting = await selectWaitingEntries(50, p);
    expect(waiting.map((entry) => entry.id)).toEqual([
      'late customer', 'product.quickAdd',
      '00000000-0000-4000-8000-000000000001', '00000000-0000-4000-8000-000000000002', 'stock.count',
    ]);
  });

  it('chooses the workspace before the limit, so older work of other workspaces holds nothing back', async () => {
    const p = tickingPlatform();
    for (let n = 0; n < 3; n += 1) await enqueue('sale.final', elsewhere, `other-${n}`, p);
    await enqueue('sale.final', here, 'mine-sale', p);
    await enqueue('customer.create', here, 'mine-customer', p);
    const db = await openDatabase(p);
    await db!.execute("INSERT INTO sync_queue (id, op_type, payload, created_at) VALUES ('broken', 'sale.final', '{not json', '2025-01-01T00:00:00.000Z')");

    expect((await selectWaitingEntries(3, p)).map((entry) => entry.id)).toEqual(['broken', 'other-0', 'other-1']);
    expect((await selectWaitingEntriesOfWorkspace(here.orgId, here.moduleCode, 3, p)).map((entry) => entry.id))
      .toEqual(['mine-customer', 'mine-sale']);
    expect((await selectWaitingEntriesOfWorkspace(here.orgId, here.moduleCode, 1, p)).map((entry) => entry.id)).toEqual(['mine-sale']);
  });

  it('keeps the retry count when a status is set without one', async () => {
    const p = createTestPlatform();
    await enqueue('sale.final', here, 'q-1', p);
    await setEntryStatus('q-1', 'pending', 'Sale sync failed.', 3, p);
    await setEntryStatus('q-1', 'completed', null, undefined, p);
    const db = await openDatabase(p);
    expect(await db!.select('SELECT status, retries, error FROM sync_queue')).toEqual([{ status: 'completed', retries: 3, error: null }]);
  });

  it('maps temp ids once, takes a new server id but keeps the first time, and ignores empty ids', async () => {
    const p = tickingPlatform();
    await recordIdMapping('temp-cust-1-aaaaa', '501', 'customer', p);
    await recordIdMapping('temp-var-1-bbbbb', '701', undefined, p);
    await recordIdMapping('temp-cust-1-aaaaa', '502', 'customer', p);
    await recordIdMapping('', '9', 'customer', p);
    await recordIdMapping('temp-prod-1-ccccc', '', 'product', p);
    expect(await loadIdMap(p)).toEqual(new Map([['temp-cust-1-aaaaa', '502'], ['temp-var-1-bbbbb', '701']]));
    const db = await openDatabase(p);
    expect(await db!.select('SELECT temp_id, entity_type, created_at FROM pending_id_map ORDER BY temp_id')).toEqual([
      { temp_id: 'temp-cust-1-aaaaa', entity_type: 'customer', created_at: '2026-01-01T00:00:00.000Z' },
      { temp_id: 'temp-var-1-bbbbb', entity_type: 'unknown', created_at: '2026-01-01T00:00:00.001Z' },
    ]);
    expect(await loadIdMap(platformWithoutHost())).toEqual(new Map());
  });
});
