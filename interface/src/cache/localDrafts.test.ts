import { beforeEach, describe, expect, it } from 'vitest';
import { cartLine } from '../money/testCartLine';
import { platformWithoutHost, type Platform } from '../platform';
import { createMemoryStorage } from '../platform/testing/memoryStorage';
import { createSqlStandIn } from '../platform/testing/sqlStandIn';
import { createTestPlatform, TEST_NOW } from '../platform/testing/testPlatform';
import { restoreSession, storeWorkspace } from '../session/sessionStore';
import { openDatabase } from './localDatabase';
import {
  cleanupDrafts,
  deleteDraftsOfQueueEntry,
  deleteLocalDraft,
  listLocalDrafts,
  loadLocalDraft,
  localDraftFromPayload,
  saveLocalDraft,
  sessionDrafts,
  type LocalDraftInput,
} from './localDrafts';

const STORE = 'store-1';
const GARMENT = 'POS_GARMENT';
const kurta = cartLine({ id: 'line-1', variantId: 'var-9', name: 'Cotton Kurta', qty: 2, rate: 799 });

function draftPayload(fields: Record<string, unknown> = {}) {
  return { orgId: STORE, moduleCode: GARMENT, invoiceNumber: 'DRAFT-00000001', grandTotal: 1598, items: [kurta], ...fields };
}

function localDraft(fields: Partial<LocalDraftInput> = {}): LocalDraftInput {
  return {
    id: 'q-1',
    queueId: 'q-1',
    orgId: STORE,
    moduleCode: GARMENT,
    invoiceNumber: 'DRAFT-00000001',
    customerName: 'Asha Mehta',
    customerPhone: '9876543210',
    grandTotal: 1598,
    loadSnapshot: { invoiceType: 'retail', localCart: [] },
    ...fields,
  };
}

/** A clock that moves one second forward at every reading, so each save is newer. */
function tickingClock(): () => number {
  let now = TEST_NOW;
  return () => (now += 1000);
}

async function queue(p: Platform, entries: [id: string, opType: string, status: string, payload: unknown][]) {
  const db = (await openDatabase(p))!;
  for (const [id, opType, status, payload] of entries) {
    await db.execute(
      "INSERT INTO sync_queue (id, op_type, payload, status, created_at) VALUES (?, ?, ?, ?, '2026-01-01T00:00:00.000Z')",
      [id, opType, typeof payload === 'string' ? payload : JSON.stringify(payload), status],
    );
  }
}

async function queueIds(p: Platform): Promise<string[]> {
  const rows = await (await openDatabase(p))!.select('SELECT id FROM sync_queue ORDER BY id');
  return rows.map((row) => String(row.id));
}

async function draftIds(p: Platform): Promise<string[]> {
  const rows = await (await openDatabase(p))!.select('SELECT id FROM local_drafts ORDER BY id');
  return rows.map((row) => String(row.id));
}

describe('mapping a queued draft payload to a local draft', () => {
  const place = { id: 'q-7', queueId: 'q-7', orgId: STORE, moduleCode: GARMENT };

  it('takes the columns and the snapshot from the payload', () => {
    const payload = draftPayload({
      invoiceType: 'b2b',
      customerId: 'cust-4',
      customerName: 'Asha Mehta',
      displayCustomerName: 'Asha',
      customerPhone: '9876543210',
      customerGstin: '27ABCDE1234F1Z5',
      globalDiscountAmt: 50,
      globalDiscountValue: 5,
      globalDiscountType: 'percent',
      tableDiscountMode: 'amount',
      status: 'draft',
    });
    expect(localDraftFromPayload(payload, place, TEST_NOW)).toEqual({
      ...place,
      invoiceNumber: 'DRAFT-00000001',
      customerName: 'Asha Mehta',
      customerPhone: '9876543210',
      grandTotal: 1598,
      loadSnapshot: {
        invoiceType: 'b2b',
        customerGstin: '27ABCDE1234F1Z5',
        globalDiscountAmt: 50,
        globalDiscountValue: 5,
        globalDiscountType: 'percent',
        tableDiscountMode: 'amount',
        customer: { id: 'cust-4', name: 'Asha Mehta', phone: '9876543210' },
        localCart: [kurta],
      },
    });
  });

  it.each([
    ['display name when no customer name', { customerName: '', displayCustomerName: 'Ravi' }, 'Ravi', 'Ravi'],
    ['walk-in when no name at all', { customerName: null }, '', 'Walk-in Customer'],
  ])('uses the %s', (_, fields, column, snapshotName) => {
    const draft = localDraftFromPayload(draftPayload(fields), place, TEST_NOW);
    expect(draft.customerName).toBe(column);
    expect(draft.loadSnapshot?.customer).toEqual({ id: null, name: snapshotName, phone: '' });
  });

  it('fills a missing number, total and cart', () => {
    const draft = localDraftFromPayload({ orgId: STORE, moduleCode: GARMENT, items: 'not a list' }, place, TEST_NOW);
    expect(draft.invoiceNumber).toBe(`DRAFT-${String(TEST_NOW).slice(-8)}`);
    expect(draft.grandTotal).toBe(0);
    expect(draft.loadSnapshot?.localCart).toEqual([]);
  });
});

describe('local drafts store', () => {
  it('saves, lists newest first and loads a draft with its snapshot', async () => {
    const p = createTestPlatform({ now: tickingClock() });
    await saveLocalDraft(localDraft({ id: 'q-1', queueId: 'q-1', invoiceNumber: 'DRAFT-1' }), p);
    await saveLocalDraft(localDraft({ id: 'q-2', queueId: 'q-2', invoiceNumber: 'DRAFT-2', customerName: '', customerPhone: null, grandTotal: null }), p);
    await saveLocalDraft(localDraft({ id: 'q-3', queueId: 'q-3', moduleCode: 'POS_PHARMA' }), p);

    const listed = await listLocalDrafts(STORE, GARMENT, p);
    expect(listed).toEqual([
      {
        id: 'q-2',
        invoiceNumber: 'DRAFT-2',
        grandTotal: 0,
        createdAt: '2026-01-01T00:00:02.000Z',
        customer: { name: 'Walk-in Customer', phone: '' },
        status: 'draft',
        isLocalDraft: true,
      },
      expect.objectContaining({ id: 'q-1', createdAt: '2026-01-01T00:00:01.000Z', customer: { name: 'Asha Mehta', phone: '9876543210' } }),
    ]);

    const snapshotCustomer = { id: 'cust-4', name: 'Asha M.', phone: '98765' };
    await saveLocalDraft(localDraft({ id: 'q-4', loadSnapshot: { invoiceType: 'b2b', customer: snapshotCustomer, localCart: [kurta] } }), p);
    expect(await loadLocalDraft('q-4', p)).toEqual({
      id: 'q-4',
      invoiceNumber: 'DRAFT-00000001',
      grandTotal: 1598,
      createdAt: '2026-01-01T00:00:04.000Z',
      status: 'draft',
      isLocalDraft: true,
      customer: snapshotCustomer,
      invoiceType: 'b2b',
      localCart: [kurta],
    });
    expect(await loadLocalDraft('q-1', p)).toMatchObject({ customer: { name: 'Asha Mehta' }, invoiceType: 'retail', localCart: [] });
    expect(await loadLocalDraft('no-such-draft', p)).toBeNull();
    expect(await loadLocalDraft('', p)).toBeNull();
  });

  it('saving again under the same id keeps the first time, number and workspace', async () => {
    const p = createTestPlatform({ now: tickingClock() });
    const first = await saveLocalDraft(localDraft(), p);
    const again = await saveLocalDraft(
      localDraft({
        queueId: 'q-9',
        orgId: 'store-2',
        invoiceNumber: 'DRAFT-99',
        customerName: 'Ravi',
        customerPhone: '9000000000',
        grandTotal: '250.5',
        loadSnapshot: { localCart: [kurta] },
      }),
      p,
    );
    expect(first).toEqual({ id: 'q-1', invoiceNumber: 'DRAFT-00000001', createdAt: '2026-01-01T00:00:01.000Z' });
    expect(again?.createdAt).toBe('2026-01-01T00:00:02.000Z');
    expect(await listLocalDrafts(STORE, GARMENT, p)).toEqual([
      expect.objectContaining({
        invoiceNumber: 'DRAFT-00000001',
        createdAt: '2026-01-01T00:00:01.000Z',
        grandTotal: 250.5,
        customer: { name: 'Ravi', phone: '9000000000' },
      }),
    ]);
    expect(await loadLocalDraft('q-1', p)).toMatchObject({ localCart: [kurta] });
    const [row] = await (await openDatabase(p))!.select('SELECT queue_id, org_id FROM local_drafts');
    expect(row).toEqual({ queue_id: 'q-9', org_id: STORE });
  });

  it('rebuilds missing rows for waiting draft uploads of the workspace only', async () => {
    const p = createTestPlatform();
    await queue(p, [
      ['q-pending', 'sale.draft', 'pending', draftPayload({ invoiceNumber: 'DRAFT-11', customerName: 'Asha' })],
      ['q-failed', 'sale.draft', 'failed', draftPayload({ invoiceNumber: '', grandTotal: 99 })],
      ['q-done', 'sale.draft', 'completed', draftPayload()],
      ['q-other-store', 'sale.draft', 'pending', draftPayload({ orgId: 'store-2' })],
      ['q-other-module', 'sale.draft', 'pending', draftPayload({ moduleCode: 'POS_PHARMA' })],
      ['q-final', 'sale.final', 'pending', draftPayload()],
      ['q-broken', 'sale.draft', 'pending', '{not json'],
      ['q-null', 'sale.draft', 'pending', 'null'],
      ['q-kept', 'sale.draft', 'pending', draftPayload({ invoiceNumber: 'DRAFT-FROM-QUEUE' })],
    ]);
    await saveLocalDraft(localDraft({ id: 'q-kept', queueId: 'q-kept', invoiceNumber: 'DRAFT-SAVED' }), p);

    const listed = await listLocalDrafts(STORE, GARMENT, p);
    const byId = listed.map((draft) => [draft.id, draft.invoiceNumber, draft.grandTotal, draft.customer.name]).sort();
    expect(byId).toEqual([
      ['q-failed', `DRAFT-${String(TEST_NOW).slice(-8)}`, 99, 'Walk-in Customer'],
      ['q-kept', 'DRAFT-SAVED', 1598, 'Asha Mehta'],
      ['q-pending', 'DRAFT-11', 1598, 'Asha'],
    ]);
    expect(await loadLocalDraft('q-pending', p)).toMatchObject({ customer: { id: null, name: 'Asha' }, localCart: [kurta] });
    const [row] = await (await openDatabase(p))!.select("SELECT queue_id FROM local_drafts WHERE id = 'q-failed'");
    expect(row.queue_id).toBe('q-failed');
    expect(await draftIds(p)).toEqual(['q-failed', 'q-kept', 'q-pending']);
  });

  it('deletes a draft with its queued upload, whatever that entry is', async () => {
    const p = createTestPlatform();
    await queue(p, [
      ['q-1', 'sale.draft', 'failed', draftPayload()],
      ['q-2', 'sale.draft', 'pending', draftPayload({ invoiceNumber: 'DRAFT-2' })],
    ]);
    await listLocalDrafts(STORE, GARMENT, p);
    await deleteLocalDraft('q-1', p);
    expect(await draftIds(p)).toEqual(['q-2']);
    expect(await queueIds(p)).toEqual(['q-2']);
    // With its entry gone the rebuild has nothing to bring back.
    expect((await listLocalDrafts(STORE, GARMENT, p)).map((draft) => draft.id)).toEqual(['q-2']);

    await deleteDraftsOfQueueEntry('q-2', p);
    expect(await draftIds(p)).toEqual([]);
    expect(await queueIds(p)).toEqual(['q-2']);
  });

  it('a delete landing during a rebuild does not bring the draft back', async () => {
    // Holds the rebuild between reading the queue and reading the rows, where a delete could slip in.
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    const sql = createSqlStandIn();
    const p = createTestPlatform({
      sql: {
        ...sql,
        select: async (database, statement, values) => {
          if (statement === 'SELECT id FROM local_drafts') await held;
          return sql.select(database, statement, values);
        },
      },
    });
    await queue(p, [['q-1', 'sale.draft', 'pending', draftPayload()]]);
    await saveLocalDraft(localDraft(), p);

    const listing = listLocalDrafts(STORE, GARMENT, p);
    const deleting = deleteLocalDraft('q-1', p);
    await new Promise((resolve) => setTimeout(resolve, 20));
    release();
    await Promise.all([listing, deleting]);
    expect(await draftIds(p)).toEqual([]);
    expect(await queueIds(p)).toEqual([]);
  });

  describe('draft cleanup after a final bill', () => {
    async function cleanupFixture() {
      const p = createTestPlatform();
      await queue(p, [
        ['q-a', 'sale.draft', 'pending', draftPayload({ invoiceNumber: 'DRAFT-A' })],
        ['q-a2', 'sale.draft', 'failed', draftPayload({ invoiceNumber: 'DRAFT-A', orgId: 'store-2' })],
        ['q-a-done', 'sale.draft', 'completed', draftPayload({ invoiceNumber: 'DRAFT-A' })],
        ['q-b', 'sale.draft', 'pending', draftPayload({ invoiceNumber: 'DRAFT-B' })],
        ['q-broken', 'sale.draft', 'pending', '{not json'],
        ['q-final', 'sale.final', 'pending', draftPayload({ invoiceNumber: 'DRAFT-A' })],
      ]);
      // A row whose queue id names a final sale: only a "sale.draft" entry may go with it.
      await saveLocalDraft(localDraft({ id: 'd-x', queueId: 'q-final', invoiceNumber: 'DRAFT-X' }), p);
      await saveLocalDraft(localDraft({ id: 'q-b', queueId: 'q-b', invoiceNumber: 'DRAFT-B' }), p);
      return p;
    }

    it.each([
      ['an invoice number matching no row', { invoiceNumber: 'DRAFT-A' }, ['d-x', 'q-b'], ['q-a-done', 'q-b', 'q-broken', 'q-final']],
      ['an id, through the number of its row', { id: 'q-b' }, ['d-x'], ['q-a', 'q-a-done', 'q-a2', 'q-broken', 'q-final']],
      ['an id or a number', { id: 'd-x', invoiceNumber: 'DRAFT-B' }, [], ['q-a', 'q-a-done', 'q-a2', 'q-broken', 'q-final']],
      ['neither', {}, ['d-x', 'q-b'], ['q-a', 'q-a-done', 'q-a2', 'q-b', 'q-broken', 'q-final']],
    ])('given %s', async (_, cleanup, draftsLeft, entriesLeft) => {
      const p = await cleanupFixture();
      await cleanupDrafts(cleanup, p);
      expect(await draftIds(p)).toEqual(draftsLeft);
      expect(await queueIds(p)).toEqual(entriesLeft);
    });

    it('binds the values it matches on', async () => {
      const p = await cleanupFixture();
      await cleanupDrafts({ invoiceNumber: "x' OR '1'='1" }, p);
      expect(await draftIds(p)).toEqual(['d-x', 'q-b']);
    });
  });

  it('does nothing and gives nothing without a database', async () => {
    const p = platformWithoutHost();
    expect(await saveLocalDraft(localDraft(), p)).toBeNull();
    expect(await listLocalDrafts(STORE, GARMENT, p)).toEqual([]);
    expect(await loadLocalDraft('q-1', p)).toBeNull();
    await expect(deleteLocalDraft('q-1', p)).resolves.toBeUndefined();
    await expect(cleanupDrafts({ id: 'q-1', invoiceNumber: 'DRAFT-1' }, p)).resolves.toBeUndefined();
    await expect(deleteDraftsOfQueueEntry('q-1', p)).resolves.toBeUndefined();
    expect(await sessionDrafts(p).fetchLocalDrafts()).toEqual([]);
  });
});

describe('drafts of the session workspace', () => {
  beforeEach(async () => {
    const values = new Map<string, string>();
    const area = {
      getItem: (key: string) => values.get(key) ?? null,
      setItem: (key: string, value: string) => void values.set(key, value),
      removeItem: (key: string) => void values.delete(key),
    };
    await restoreSession({ ...platformWithoutHost(), storage: createMemoryStorage() }, area);
  });

  it('lists, resolves and deletes the drafts of the workspace chosen at the time of the call', async () => {
    const p = createTestPlatform();
    await saveLocalDraft(localDraft({ id: 'q-1' }), p);
    await saveLocalDraft(localDraft({ id: 'q-2', queueId: 'q-2', moduleCode: 'POS_PHARMA' }), p);
    const drafts = sessionDrafts(p);

    expect(await drafts.fetchLocalDrafts()).toEqual([]);
    storeWorkspace(STORE, 'MG Road', GARMENT);
    expect((await drafts.fetchLocalDrafts()).map((draft) => draft.id)).toEqual(['q-1']);
    storeWorkspace(STORE, 'MG Road', 'POS_PHARMA');
    expect((await drafts.fetchLocalDrafts()).map((draft) => draft.id)).toEqual(['q-2']);

    expect(await drafts.resolveLocalDraft('q-1')).toMatchObject({ id: 'q-1', isLocalDraft: true, localCart: [] });
    await drafts.deleteLocalDraft('q-2');
    expect(await drafts.fetchLocalDrafts()).toEqual([]);
  });
});
