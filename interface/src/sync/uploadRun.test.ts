import http from 'node:http';
import type { AddressInfo } from 'node:net';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Platform } from '../platform';
import { openDatabase } from '../cache/localDatabase';
import { deleteLocalDraft, listLocalDrafts, saveLocalDraft } from '../cache/localDrafts';
import { captureWarnings } from '../platform/testing/consoleWarnings';
import { pendingCount } from '../cache/pendingCount';
import { localServiceForSuite } from '../platform/testing/localService';
import { createTestPlatform, TEST_NOW } from '../platform/testing/testPlatform';
import type { ApiClient, ApiResponse } from '../session/apiClient';
import { clearWorkspace, getOrCreateDeviceId, storeWorkspace } from '../session/sessionStore';
import { allocatedNumbers, clientFor, freshSession, signInWithModule } from '../session/testing/serviceSession';
import {
  discardEntry, enqueue, entriesNeedingAttention, loadIdMap, renumberedSales, resaveUnderNewNumber, retryEntry, setEntryStatus,
  type QueuePayload,
} from './syncQueue';
import { runUpload } from './uploadRun';

type Answer = { success: boolean; data: Record<string, unknown> & { id: string } };

/** A platform whose clock moves on a millisecond at every reading, so entries keep their order by age. */
function tickingPlatform(): Platform {
  let now = TEST_NOW;
  return createTestPlatform({ now: () => now++ });
}

async function queueRow(p: Platform, id: string) {
  const [row] = await (await openDatabase(p))!.select('SELECT status, retries, error FROM sync_queue WHERE id = ?', [id]);
  return row;
}

/** The next number of the range the service allocated for the test's store. */
let nextNumber: () => string;
/** A sale of lines without GST or discounts, its total what they come to. */
function saleOf(workspace: QueuePayload, items: Record<string, unknown>[], extra: QueuePayload = {}): QueuePayload {
  const grandTotal = items.reduce((sum, item) => sum + Number(item.qty ?? item.quantity ?? 1) * Number(item.rate ?? item.price ?? 0), 0);
  return {
    ...workspace, invoiceNumber: nextNumber(), invoiceType: 'B2C', grandTotal,
    offlineCreatedAt: '2026-01-01T00:00:00.000Z', items, ...extra,
  };
}

describe('upload run against the local billing service', () => {
  const service = localServiceForSuite();
  let client: ApiClient;
  let sent: { url: string; body: unknown; response?: ApiResponse }[];
  let p: Platform;
  let workspace: { orgId: string; moduleCode: string };
  const run = () => runUpload(p, () => client);


  async function enterModule(moduleCode: string) {
    const { storeId } = await signInWithModule(service.baseUrl, moduleCode);
    workspace = { orgId: storeId, moduleCode };
    nextNumber = await allocatedNumbers(service.baseUrl);
  }

  beforeEach(async () => {
    await freshSession();
    p = tickingPlatform();
    sent = [];
    // The real client, with every post it makes written down.
    const real = clientFor(service.baseUrl).client;
    client = {
      ...real,
      post: async (url, body, options) => {
        const record: (typeof sent)[number] = { url, body };
        sent.push(record);
        const response = await real.post(url, body, options);
        record.response = response;
        return response as never;
      },
    };
  });

  it.each(['POS_GARMENT', 'POS_ALL_IN_ONE'])('sends customers and products before the sale that names them by temp id (%s)', async (moduleCode) => {
    await enterModule(moduleCode);
    const phone = `7${String(Date.now()).slice(-9)}`;
    const barcode = `UPL${Date.now()}`;
    await enqueue('sale.final', saleOf(workspace, [
      { productId: 'temp-prod-1-aaaaa', variantId: 'temp-var-1-aaaaa', name: 'Offline kurta', quantity: 2, price: 450 },
      { productId: 'temp-prod-9-never', variantId: 'temp-var-9-never', name: 'Unmapped line', qty: 1, rate: 10 },
    ], { customerId: 'temp-cust-1-aaaaa', customerName: 'Asha Offline', customerPhone: phone }), 'sale', p);
    await enqueue('product.quickAdd', {
      ...workspace, body: { name: 'Offline kurta', barcode, rate: '450', qty: '5', gstPercent: '5' },
      tempProductId: 'temp-prod-1-aaaaa', tempVariantId: 'temp-var-1-aaaaa',
    }, 'product', p);
    await enqueue('customer.create', { ...workspace, tempId: 'temp-cust-1-aaaaa', name: 'Asha Offline', phone, gstin: '', customerType: '' }, 'customer', p);

    expect(await run()).toEqual({ skipped: false, processed: 3, failed: 0, remaining: 0, lastError: '' });
    expect(sent.map((request) => request.url)).toEqual([
      moduleCode === 'POS_GARMENT' ? '/customers' : '/universal/customers', '/products/quick-add', '/sync/sale',
    ]);
    expect(sent[0].body).toEqual({ name: 'Asha Offline', phone, email: null, gstin: null, state: null, customerType: 'retail' });

    const { data: customer } = (sent[0].response!.data as Answer);
    const { data: product } = (sent[1].response!.data as Answer);
    const idMap = await loadIdMap(p);
    expect(idMap.get('temp-cust-1-aaaaa')).toBe(customer.id);
    expect(idMap.get('temp-var-1-aaaaa')).toBe(String(product.variantId ?? product.id));
    expect(idMap.get('temp-prod-1-aaaaa')).toBe(String(product.productId ?? product.id));

    // What the service recorded, read back from it.
    const saleId = (sent[2].response!.data as Answer).data.id;
    const sales = moduleCode === 'POS_GARMENT' ? '/sales' : '/universal/sales';
    const { data: bill } = (await client.get<Answer>(`${sales}/${saleId}`)).data;
    expect(bill.customerId).toBe(customer.id);
    expect(bill.items).toMatchObject([
      { productId: idMap.get('temp-prod-1-aaaaa'), productVariantId: idMap.get('temp-var-1-aaaaa'), quantity: 2, price: 450 },
      { productId: 'temp-prod-9-never', productVariantId: 'temp-var-9-never', quantity: 1, price: 10 },
    ]);
    const suggest = moduleCode === 'POS_GARMENT' ? '/garment/products/suggest' : '/universal/products/suggest';
    const [found] = (await client.get<{ data: { stock: number }[] }>(suggest, { params: { query: barcode } })).data.data;
    expect(found.stock).toBe(3);

    // The cache holds both under the service's ids.
    const db = (await openDatabase(p))!;
    expect(await db.select('SELECT id, org_id, module_code, phone FROM customers')).toEqual([
      { id: customer.id, org_id: workspace.orgId, module_code: moduleCode, phone },
    ]);
    expect(await db.select('SELECT variant_id, product_id, barcode FROM products')).toEqual([
      { variant_id: idMap.get('temp-var-1-aaaaa'), product_id: idMap.get('temp-prod-1-aaaaa'), barcode },
    ]);
  });

  it('takes a customer whose phone the service already knows from its search', async () => {
    await enterModule('POS_GARMENT');
    const { data: known } = (await client.get<{ data: { id: string; phone: string }[] }>('/customers', { params: { search: '9' } })).data;
    const existing = known.find((customer) => customer.phone);
    await enqueue('customer.create', { ...workspace, tempId: 'temp-cust-2-bbbbb', name: 'Someone else', phone: ` ${existing!.phone} ` }, 'c', p);

    expect(await run()).toMatchObject({ processed: 1, failed: 0, lastError: '' });
    expect(sent[0].response).toBeUndefined();
    expect((await loadIdMap(p)).get('temp-cust-2-bbbbb')).toBe(existing!.id);
    expect(await queueRow(p, 'c')).toEqual({ status: 'completed', retries: 0, error: null });
  });

  it('goes on after a failed customer, but a failed sale ends the run and what comes after it stays as it was', async () => {
    await enterModule('POS_GARMENT');
    await enqueue('stock.count', { ...workspace }, 'unknown', p);
    await enqueue('sale.final', saleOf(workspace, []), 'empty sale', p);
    await enqueue('customer.create', { ...workspace, name: '', phone: '' }, 'nameless', p);
    await enqueue('customer.create', { ...workspace, name: 'Ravi Offline', phone: '' }, 'ravi', p);
    await enqueue('sale.final', saleOf(workspace, [{ name: 'Socks', qty: 1, rate: 99 }]), 'good sale', p);
    await setEntryStatus('good sale', 'pending', 'Earlier failure', 2, p);

    expect(await run()).toEqual({ skipped: false, processed: 1, failed: 2, remaining: 4, lastError: 'items must not be empty' });
    expect(await queueRow(p, 'nameless')).toEqual({ status: 'pending', retries: 1, error: 'name is required' });
    expect(await queueRow(p, 'ravi')).toEqual({ status: 'completed', retries: 0, error: null });
    expect(await queueRow(p, 'empty sale')).toEqual({ status: 'pending', retries: 1, error: 'items must not be empty' });
    expect(await queueRow(p, 'good sale')).toEqual({ status: 'pending', retries: 2, error: 'Earlier failure' });
    expect(await queueRow(p, 'unknown')).toEqual({ status: 'pending', retries: 0, error: null });
  });

  it('sends a credit note after the sale it reverses, and keeps one for more than is left for the cashier', async () => {
    await enterModule('POS_GARMENT');
    const deviceId = getOrCreateDeviceId();
    const range = (await clientFor(service.baseUrl).client.post<{ data: { prefix: string; rangeStart: number } }>(
      '/desktop/allocate-credit-note-numbers', { deviceId, count: 5 }, { headers: { 'x-desktop-device-id': deviceId } })).data.data;
    const sale = saleOf(workspace, [{ name: 'Socks', qty: 2, rate: 99 }]);
    const creditNote = (n: number, qty: number) => ({
      ...workspace, creditNoteNumber: `${range.prefix}${range.rangeStart + n}`, invoiceNumber: sale.invoiceNumber, refundMode: 'cash',
      offlineCreatedAt: '2026-01-01T00:05:00.000Z', items: [{ lineNo: 1, qty, amount: 99 * qty, taxAmount: 0 }],
    });
    // Queued before its sale reached the queue (both made offline), the note still goes after it.
    await enqueue('creditNote.final', creditNote(0, 1), 'return', p);
    await enqueue('sale.final', sale, 'sale', p);
    await enqueue('creditNote.final', creditNote(1, 2), 'too much', p);

    expect(await run()).toMatchObject({ processed: 2, failed: 1, remaining: 0 });
    expect(sent.map((request) => request.url)).toEqual(['/sync/sale', '/credit-notes', '/credit-notes']);
    expect(await queueRow(p, 'return')).toMatchObject({ status: 'completed' });
    expect(await queueRow(p, 'too much')).toEqual({
      status: 'failed', retries: 1,
      error: `Only 1 of Socks can still be returned against invoice ${String(sale.invoiceNumber)}, so the return was not recorded.`,
    });
  });

  it('lets later sales past a sale refused five times, and keeps that one for the cashier to retry or discard', async () => {
    await enterModule('POS_GARMENT');
    await enqueue('sale.final', saleOf(workspace, []), 'refused', p);
    const good = ['good-1', 'good-2', 'good-3'];
    for (const id of good) await enqueue('sale.final', saleOf(workspace, [{ name: 'Socks', qty: 1, rate: 99 }]), id, p);

    for (let attempt = 1; attempt < 5; attempt += 1) {
      expect(await run()).toMatchObject({ processed: 0, failed: 1, remaining: 4 });
    }
    expect(await run()).toEqual({ skipped: false, processed: 3, failed: 1, remaining: 0, lastError: 'items must not be empty' });
    for (const id of good) expect(await queueRow(p, id)).toMatchObject({ status: 'completed' });
    expect(await pendingCount(workspace.orgId, workspace.moduleCode, p)).toBe(0);
    const [stuck] = await entriesNeedingAttention(workspace.orgId, workspace.moduleCode, p);
    expect(stuck).toMatchObject({ id: 'refused', status: 'failed', retries: 5, error: 'items must not be empty' });
    expect(await entriesNeedingAttention('another store', workspace.moduleCode, p)).toEqual([]);

    // Left alone by later runs until the cashier retries it.
    sent = [];
    expect(await run()).toEqual({ skipped: false, processed: 0, failed: 0, remaining: 0 });
    expect(sent).toEqual([]);
    const repaired = { ...saleOf(workspace, [{ name: 'Socks', qty: 1, rate: 99 }]), invoiceNumber: stuck.payload.invoiceNumber };
    await (await openDatabase(p))!.execute('UPDATE sync_queue SET payload = ? WHERE id = ?', [JSON.stringify(repaired), 'refused']);
    await retryEntry('refused', p);
    expect(await run()).toEqual({ skipped: false, processed: 1, failed: 0, remaining: 0, lastError: '' });
    expect(await queueRow(p, 'refused')).toEqual({ status: 'completed', retries: 0, error: null });
  });

  it('gives up at once on a sale under a number the store never handed out, lets later sales past, and takes it on Retry once the number is allocated', async () => {
    await enterModule('POS_GARMENT');
    const printed = nextNumber();
    // Numbers beyond every range the store has allocated so far.
    const beyond = printed.replace(/\d+$/, (sequence) => String(Number(sequence) + 150));
    await enqueue('sale.final', saleOf(workspace, [{ name: 'Socks', qty: 1, rate: 99 }], { invoiceNumber: beyond }), 'unallocated', p);
    await enqueue('sale.final', saleOf(workspace, [{ name: 'Belt', qty: 1, rate: 300 }], { invoiceNumber: printed }), 'later', p);

    expect(await run()).toMatchObject({ processed: 1, failed: 1, remaining: 0 });
    const reason = `Invoice number ${beyond} was never allocated to this store`;
    const [refused] = await entriesNeedingAttention(workspace.orgId, workspace.moduleCode, p);
    expect(refused).toMatchObject({ id: 'unallocated', status: 'failed', retries: 1, error: expect.stringContaining(reason) });
    expect(await queueRow(p, 'later')).toMatchObject({ status: 'completed' });
    expect(await renumberedSales(workspace.orgId, workspace.moduleCode, p)).toEqual([]);

    // Once the store has handed the number out, Retry sends it under the printed number.
    const moreNumbers = await allocatedNumbers(service.baseUrl, 200);
    expect(moreNumbers()).not.toBe(beyond);
    await retryEntry('unallocated', p);
    sent = [];
    expect(await run()).toEqual({ skipped: false, processed: 1, failed: 0, remaining: 0, lastError: '' });
    expect((sent[0].response!.data as Answer).data.invoiceNumber).toBe(beyond);
    expect(await entriesNeedingAttention(workspace.orgId, workspace.moduleCode, p)).toEqual([]);
  });

  it('keeps a sale whose number another sale holds for the cashier, and lands it once saved under a new number', async () => {
    await enterModule('POS_GARMENT');
    const printed = nextNumber();
    await enqueue('sale.final', saleOf(workspace, [{ name: 'Belt', qty: 1, rate: 300 }], { invoiceNumber: printed }), 'first', p);
    await enqueue('sale.final', saleOf(workspace, [{ name: 'Cap', qty: 2, rate: 150 }], { invoiceNumber: printed }), 'clash', p);
    await enqueue('sale.final', saleOf(workspace, [{ name: 'Scarf', qty: 1, rate: 250 }]), 'later', p);

    expect(await run()).toMatchObject({ processed: 2, failed: 1, remaining: 0 });
    const [clash] = await entriesNeedingAttention(workspace.orgId, workspace.moduleCode, p);
    expect(clash).toMatchObject({ id: 'clash', status: 'failed', retries: 1,
      error: `Invoice number ${printed} is already used by another sale, so this sale was not recorded. Save it under a new number.` });
    expect(await queueRow(p, 'later')).toMatchObject({ status: 'completed' });

    const fresh = nextNumber();
    await resaveUnderNewNumber('clash', fresh, p);
    sent = [];
    expect(await run()).toEqual({ skipped: false, processed: 1, failed: 0, remaining: 0, lastError: '' });
    expect(sent.map((request) => (request.body as QueuePayload).invoiceNumber)).toEqual([fresh]);
    expect(sent[0].body).not.toHaveProperty('resavedInvoiceNumber');
    expect((await renumberedSales(workspace.orgId, workspace.moduleCode, p)).map((entry) => [entry.id, entry.payload.invoiceNumber, entry.serverInvoiceNumber]))
      .toEqual([['clash', printed, fresh]]);
    // Both sales are on the service, each once, under its own number.
    const byNumber = async (invoiceNumber: string) =>
      (await client.get<{ data: { items: unknown[] } }>('/sales/by-number', { params: { invoiceNumber } })).data.data;
    expect((await byNumber(printed)).items).toMatchObject([{ quantity: 1, price: 300 }]);
    expect((await byNumber(fresh)).items).toMatchObject([{ quantity: 2, price: 150 }]);
    expect(await run()).toMatchObject({ processed: 0, failed: 0 });
  });

  it('discards an entry only into the discard log, with the parked bill it belonged to', async () => {
    await enterModule('POS_GARMENT');
    const draft = saleOf(workspace, [], { invoiceNumber: 'DRAFT-00000001' });
    await enqueue('sale.draft', draft, 'draft', p);
    await saveLocalDraft({ id: 'draft', queueId: 'draft', ...workspace, invoiceNumber: 'DRAFT-00000001' }, p);
    await setEntryStatus('draft', 'failed', 'Refused', 5, p);
    await discardEntry('draft', p);
    const db = (await openDatabase(p))!;
    expect(await db.select('SELECT COUNT(*) AS n FROM sync_queue')).toEqual([{ n: 0 }]);
    expect(await listLocalDrafts(workspace.orgId, workspace.moduleCode, p)).toEqual([]);
    const [kept] = await db.select('SELECT id, op_type, payload, retries, error FROM discarded_queue_entries');
    expect({ ...kept, payload: JSON.parse(String(kept.payload)) }).toEqual({ id: 'draft', op_type: 'sale.draft', payload: draft, retries: 5, error: 'Refused' });
  });

  it('records the number the service saved a sale under when it is not the printed one', async () => {
    await enterModule('POS_GARMENT');
    await enqueue('sale.final', saleOf(workspace, [{ name: 'Belt', qty: 1, rate: 300 }]), 'kept', p);
    const printed = nextNumber();
    await enqueue('sale.final', saleOf(workspace, [{ name: 'Cap', qty: 1, rate: 150 }], { invoiceNumber: printed }), 'renumbered', p);
    // The local service keeps every number it accepts: a service that renumbers is scripted.
    const real = client;
    client = { ...real, post: async (url, body, options) => {
      const response = await real.post(url, body, options);
      const sale = body as { invoiceNumber?: string };
      if (url !== '/sync/sale' || sale.invoiceNumber !== printed) return response as never;
      return { ...response, data: { success: true, data: { id: '1', invoiceNumber: 'INV-91' } } } as never;
    } };
    expect(await run()).toMatchObject({ processed: 2, failed: 0 });
    expect((await renumberedSales(workspace.orgId, workspace.moduleCode, p)).map((entry) => [entry.id, entry.payload.invoiceNumber, entry.serverInvoiceNumber]))
      .toEqual([['renumbered', printed, 'INV-91']]);
  });

  it('sends every request of a run in the workspace it started in, though the store is switched meanwhile', async () => {
    const a = await signInWithModule(service.baseUrl, 'POS_GARMENT');
    workspace = { orgId: a.storeId, moduleCode: 'POS_GARMENT' };
    nextNumber = await allocatedNumbers(service.baseUrl);
    const phone = `6${String(Date.now()).slice(-9)}`;
    await enqueue('customer.create', { ...workspace, tempId: 'temp-cust-3-ccccc', name: 'Held Customer', phone }, 'customer', p);
    await enqueue('sale.final', saleOf(workspace, [{ name: 'Scarf', qty: 1, rate: 250 }], { customerId: 'temp-cust-3-ccccc' }), 'sale', p);
    await enqueue('sale.draft', saleOf(workspace, [], { invoiceNumber: 'DRAFT-00000002' }), 'draft', p);
    await saveLocalDraft({ id: 'draft', queueId: 'draft', ...workspace, invoiceNumber: 'DRAFT-00000002' }, p);

    // The customer's creation is held until the switch to another store has happened.
    let release!: () => void;
    const held = new Promise<void>((resolve) => { release = resolve; });
    let reached!: () => void;
    const atCustomer = new Promise<void>((resolve) => { reached = resolve; });
    const base = client;
    client = { ...base, post: async (url, body, options) => {
      if (url === '/customers') {
        reached();
        await held;
      }
      return base.post(url, body, options);
    } };
    const running = run();
    await atCustomer;
    storeWorkspace('999999', 'Another store', 'POS_PHARMA');
    // The cashier deletes the parked bill meanwhile: it is not sent.
    await deleteLocalDraft('draft', p);
    release();
    expect(await running).toMatchObject({ processed: 2, failed: 0 });

    expect(sent.map((request) => request.url)).toEqual(['/customers', '/sync/sale']);
    storeWorkspace(a.storeId, 'Mehta Fashion House', 'POS_GARMENT');
    const saleId = (sent[1].response!.data as Answer).data.id;
    const { data: bill } = (await base.get<Answer>(`/sales/${saleId}`)).data;
    expect(bill.customerId).toBe((await loadIdMap(p)).get('temp-cust-3-ccccc'));
    const found = (await base.get<{ data: { phone: string }[] }>('/customers', { params: { search: phone } })).data.data;
    expect(found.map((customer) => customer.phone)).toEqual([phone]);
  });

  it('counts an entry as uploaded when the local tidying after it fails', async () => {
    await enterModule('POS_GARMENT');
    const sql = p.sql!;
    p.sql = { ...sql, execute: (id, statement, values) => (statement.startsWith('DELETE FROM local_drafts')
      ? Promise.reject(new Error('disk I/O error')) : sql.execute(id, statement, values)) };
    await enqueue('sale.draft', saleOf(workspace, [{ name: 'Saree', qty: 1, rate: 1200 }], { invoiceNumber: 'DRAFT-00000003' }), 'draft', p);
    const warnings = captureWarnings();
    expect(await run()).toEqual({ skipped: false, processed: 1, failed: 0, remaining: 0, lastError: '' });
    expect(await queueRow(p, 'draft')).toMatchObject({ status: 'completed' });
    expect(warnings).toEqual([['Clean-up after upload failed:', 'disk I/O error']]);
    vi.restoreAllMocks();
  });

  it("sends the workspace's entry though fifty older ones of another workspace wait, and leaves those alone", async () => {
    await enterModule('POS_GARMENT');
    for (let n = 0; n < 50; n += 1) await enqueue('customer.create', { orgId: 'another store', moduleCode: 'POS_GARMENT', name: 'x' }, `other-${n}`, p);
    await enqueue('sale.final', saleOf(workspace, [{ name: 'Belt', qty: 1, rate: 300 }]), 'mine', p);

    expect(await run()).toEqual({ skipped: false, processed: 1, failed: 0, remaining: 0, lastError: '' });
    expect(sent.map((request) => request.url)).toEqual(['/sync/sale']);
    expect(await queueRow(p, 'other-0')).toEqual({ status: 'pending', retries: 0, error: null });
  });

  it('drains a queue of many batches in one pass, leaving aside what keeps failing, and counts every entry still waiting', async () => {
    await enterModule('POS_GARMENT');
    nextNumber = await allocatedNumbers(service.baseUrl, 120);
    for (let n = 0; n < 55; n += 1) await enqueue('stock.count', { ...workspace }, `unknown-${n}`, p);
    for (let n = 0; n < 120; n += 1) await enqueue('sale.final', saleOf(workspace, [{ name: 'Socks', qty: 1, rate: 99 }]), `sale-${n}`, p);

    expect(await run()).toEqual({
      skipped: false, processed: 120, failed: 55, remaining: 55, lastError: 'Unsupported sync operation: stock.count',
    });
    expect(await queueRow(p, 'sale-119')).toEqual({ status: 'completed', retries: 0, error: null });
    expect(await queueRow(p, 'unknown-54')).toEqual({ status: 'pending', retries: 1, error: 'Unsupported sync operation: stock.count' });
    expect(await pendingCount(workspace.orgId, workspace.moduleCode, p)).toBe(55);
  });

  it('hands a draft to the service and only then drops its local copy; a final bill made from it clears up after itself', async () => {
    await enterModule('POS_GARMENT');
    const sql = p.sql!;
    let statements: string[] = [];
    p.sql = { ...sql, execute: (id, statement, values) => { statements.push(statement); return sql.execute(id, statement, values); } };
    const draft = saleOf(workspace, [{ name: 'Saree', qty: 1, rate: 1200 }], { invoiceNumber: `DRAFT-${String(Date.now()).slice(-8)}` });
    await enqueue('sale.draft', draft, 'draft', p);
    await saveLocalDraft({ id: 'draft', queueId: 'draft', ...workspace, invoiceNumber: String(draft.invoiceNumber) }, p);
    statements = [];

    expect(await run()).toMatchObject({ processed: 1, failed: 0 });
    const completedAt = statements.findIndex((statement) => statement.startsWith('UPDATE sync_queue SET status'));
    const droppedAt = statements.findIndex((statement) => statement.startsWith('DELETE FROM local_drafts'));
    expect(completedAt).toBeGreaterThanOrEqual(0);
    expect(droppedAt).toBeGreaterThan(completedAt);
    expect(await listLocalDrafts(workspace.orgId, workspace.moduleCode, p)).toEqual([]);
    const drafts = async () => (await client.get<{ data: { invoiceNumber: string }[] }>('/sales/drafts')).data.data.map((d) => d.invoiceNumber);
    expect(await drafts()).toContain(draft.invoiceNumber);

    // The draft, loaded again and finished offline into a final bill, still has a local row here.
    await saveLocalDraft({ id: 'reloaded', queueId: 'draft', ...workspace, invoiceNumber: String(draft.invoiceNumber) }, p);
    expect(await listLocalDrafts(workspace.orgId, workspace.moduleCode, p)).toHaveLength(1);
    await enqueue('sale.final', saleOf(workspace, [{ name: 'Saree', qty: 1, rate: 1200 }],
      { sourceDraftId: 'reloaded', sourceDraftInvoiceNumber: draft.invoiceNumber }), 'final', p);
    statements = [];
    expect(await run()).toMatchObject({ processed: 1, failed: 0, remaining: 0 });
    expect(statements.findIndex((statement) => statement.startsWith('DELETE FROM local_drafts')))
      .toBeGreaterThan(statements.findIndex((statement) => statement.startsWith('UPDATE sync_queue SET status')));
    expect(await listLocalDrafts(workspace.orgId, workspace.moduleCode, p)).toEqual([]);
    expect(await drafts()).not.toContain(draft.invoiceNumber);
  });

  it('skips when the service is out of reach or the session has no workspace, and leaves the queue alone', async () => {
    await enterModule('POS_GARMENT');
    await enqueue('sale.final', saleOf(workspace, [{ name: 'Cap', qty: 1, rate: 150 }]), 'waiting', p);

    const closed = http.createServer();
    await new Promise<void>((resolve) => closed.listen(0, '127.0.0.1', resolve));
    const { port } = closed.address() as AddressInfo;
    await new Promise((resolve) => closed.close(resolve));
    const unreachable = clientFor(`http://127.0.0.1:${port}/api`).client;
    expect(await runUpload(p, () => unreachable)).toEqual({ skipped: true, reason: 'offline', processed: 0, failed: 0 });

    clearWorkspace();
    expect(await run()).toEqual({ skipped: true, reason: 'no_workspace', processed: 0, failed: 0 });
    expect(await queueRow(p, 'waiting')).toEqual({ status: 'pending', retries: 0, error: null });
  });

  it('runs one upload at a time: a second run waits for the first and finds nothing left', async () => {
    await enterModule('POS_GARMENT');
    await enqueue('sale.final', saleOf(workspace, [{ name: 'Scarf', qty: 1, rate: 250 }]), 'once', p);
    const [first, second] = await Promise.all([run(), run()]);
    expect(first).toMatchObject({ processed: 1, remaining: 0 });
    expect(second).toEqual({ skipped: false, processed: 0, failed: 0, remaining: 0 });
    expect(sent.filter((request) => request.url === '/sync/sale')).toHaveLength(1);
  });
});
