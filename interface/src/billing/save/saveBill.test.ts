import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { platformWithoutHost } from '../../platform';
import type { Platform } from '../../platform';
import { upsertProduct } from '../../cache/catalogue';
import { currentPool, storePoolAllocation, takeNextInvoiceNumber } from '../../cache/invoicePool';
import { openDatabase } from '../../cache/localDatabase';
import { deleteLocalDraft, listLocalDrafts, loadLocalDraft } from '../../cache/localDrafts';
import { recordedSale } from '../../cache/salesRecord';
import { localServiceForSuite } from '../../platform/testing/localService';
import { createTestPlatform } from '../../platform/testing/testPlatform';
import type { ApiClient } from '../../session/apiClient';
import { serviceMessage } from '../../session/failureMessage';
import { getOrCreateDeviceId, readSession, storeWorkspace } from '../../session/sessionStore';
import { clientFor, freshSession, recordingClientFor } from '../../session/testing/serviceSession';
import { markOffline, probeReachability } from '../../session/reachability';
import { refreshOrganizationSettings } from '../../sync/referenceCaches';
import { loadIdMap } from '../../sync/syncQueue';
import { runUpload } from '../../sync/uploadRun';
import { newQuickAddRow, quickAddRequest } from '../quickAdd/quickAddRows';
import { submitQuickAdd } from '../quickAdd/quickAddSubmit';
import { billTotals } from '../../money/billTotals';
import type { CartLine } from '../../money/cartLine';
import { buildSalePayload, type SalePayload, type SaleStatus } from './salePayload';
import { saveBill, type SaveBillInput } from './saveBill';
import { cartLine } from '../../money/testCartLine';
import { enterGarmentWorkspace, scriptedServiceForSuite } from '../controller/testBillingServices';
import { captureWarnings } from '../../platform/testing/consoleWarnings';
import { answerLosingHttp } from '../../platform/testing/answerLosingHttp';
import { createNodeHttpService } from '../../platform/testing/nodeHttpService';

function payloadOf(status: SaleStatus, fields: Partial<SalePayload> = {}, cart: CartLine[] = [cartLine({ rate: 450, qty: 2, taxRate: 5 })]): SalePayload {
  return {
    ...buildSalePayload({
      invoiceNumber: 'INV-41', customerId: null, customerName: 'Asha', customerPhone: '9876543210', customerGstin: '',
      invoiceType: 'B2C', cart, totals: billTotals(cart, 'amount', '', 'amount'),
      tableDiscountMode: 'amount', globalDiscount: '', globalDiscountType: 'amount', cashTendered: '900', paymentModes: [], status,
    }),
    ...fields,
  };
}

async function queueEntries(p: Platform) {
  const rows = await (await openDatabase(p))!.select('SELECT id, op_type, payload FROM sync_queue ORDER BY rowid');
  return rows.map((row) => ({ id: String(row.id), opType: row.op_type, payload: JSON.parse(String(row.payload)) }));
}

async function cachedStock(p: Platform, variantId: string) {
  const [row] = await (await openDatabase(p))!.select('SELECT stock, payload FROM products WHERE variant_id = ?', [variantId]);
  return [row.stock, JSON.parse(String(row.payload)).stock];
}

afterEach(() => vi.restoreAllMocks());

describe('saving a bill while the billing service answers', () => {
  const service = localServiceForSuite();
  let p: Platform;
  let client: ApiClient;
  const save = (input: SaveBillInput) => saveBill(input, { platform: p, client: () => client });
  let workspace: { storeId: string; moduleCode: string };

  beforeEach(async () => {
    client = clientFor(service.baseUrl).client;
    ({ p, workspace } = await enterGarmentWorkspace(service.baseUrl, client));
  });

  async function reserved(): Promise<string> {
    // Reserved as the terminal does, for its own device: the service takes no other device's number.
    const deviceId = getOrCreateDeviceId();
    return (await client.post<{ data: { invoiceNumber: string } }>('/desktop/reserve-invoice-number', { deviceId },
      { headers: { 'x-desktop-device-id': deviceId } })).data.data.invoiceNumber;
  }

  it('records a final sale on the service under its number and queues nothing', async () => {
    const invoiceNumber = await reserved();
    const result = await save({ status: 'final', payload: payloadOf('final', { invoiceNumber }), sourceDraftInvoiceNumber: invoiceNumber });
    expect(result).toMatchObject({ success: true, mode: 'online', invoiceNumber, data: { invoiceNumber, status: 'final' } });
    const id = (result.data as { id: string }).id;
    const stored = await client.get<{ data: Record<string, unknown> }>(`/sales/${id}`);
    expect(stored.data.data).toMatchObject({ invoiceNumber, status: 'final', grandTotal: 900 });
    expect(await queueEntries(p)).toEqual([]);
    // The terminal keeps its own record of the sale, lines included.
    expect((await recordedSale(workspace.storeId, invoiceNumber, p))?.payload).toMatchObject({ invoiceNumber, items: [expect.objectContaining({ qty: 2, rate: 450 })] });
  });

  it('parks a draft on the service under the number shown', async () => {
    const invoiceNumber = await reserved();
    const result = await save({ status: 'draft', payload: payloadOf('draft', { invoiceNumber, invoiceType: 'B2B', customerGstin: '27AAPFU0939F1ZV' }) });
    expect(result).toMatchObject({ mode: 'online', invoiceNumber });
    const drafts = await client.get<{ data: { invoiceNumber: string }[] }>('/sales/drafts');
    expect(drafts.data.data.map((draft) => draft.invoiceNumber)).toContain(invoiceNumber);
  });

  it('gives a draft parked offline a real number at its final save and removes the draft and its upload', async () => {
    markOffline();
    const draft = await save({ status: 'draft', payload: payloadOf('draft', { invoiceNumber: 'INV-41' }) });
    expect(draft.invoiceNumber).toBe('DRAFT-25600000');
    const [{ id: draftId }] = await queueEntries(p);
    await probeReachability(client);
    const recording = recordingClientFor(service.baseUrl);
    client = recording.client;

    const final = await save({
      status: 'final', payload: payloadOf('final', { invoiceNumber: draft.invoiceNumber }),
      sourceDraftId: draftId, sourceDraftInvoiceNumber: draft.invoiceNumber,
    });
    expect(final.mode).toBe('online');
    expect(final.invoiceNumber).toMatch(/\d+$/);
    expect(final.invoiceNumber).not.toMatch(/^DRAFT-/);
    expect(recording.calls.map((call) => call.url)).toEqual(['/desktop/reserve-invoice-number', '/sales']);
    expect(recording.calls[1].body).toMatchObject({
      invoiceNumber: final.invoiceNumber, sourceDraftId: draftId, sourceDraftInvoiceNumber: 'DRAFT-25600000',
    });
    expect(await queueEntries(p)).toEqual([]);
    expect(await listLocalDrafts(workspace.storeId, workspace.moduleCode, p)).toEqual([]);
  });

  it('queues a sale naming a product quick-added offline until its upload, then names the service\'s product and moves its stock', async () => {
    await refreshOrganizationSettings(client, { platform: p });
    markOffline();
    const added = (await submitQuickAdd(quickAddRequest({ ...newQuickAddRow(1), name: 'Offline Shawl', saleRate: '500', qty: '5' }),
      { platform: p, client: () => client })).data;
    await probeReachability(client);
    const line = cartLine({ productId: String(added.productId), variantId: String(added.variantId), barcode: String(added.barcode), rate: 500, qty: 2 });
    const sale = async () => save({ status: 'final', payload: payloadOf('final', { invoiceNumber: await reserved() }, [line]) });

    // Not uploaded yet: the service would not know the product, so the sale waits behind it.
    expect((await sale()).mode).toBe('offline');
    expect((await queueEntries(p)).map((entry) => entry.opType)).toEqual(['product.quickAdd', 'sale.final']);
    expect(await runUpload(p, () => client)).toMatchObject({ processed: 2, failed: 0, remaining: 0 });
    const serviceVariant = (await loadIdMap(p)).get(String(added.variantId));
    expect(serviceVariant).toBeDefined();

    const online = await sale();
    expect(online.mode).toBe('online');
    const stored = await client.get<{ data: { items: { variantId: unknown }[] } }>(`/sales/${(online.data as { id: string }).id}`);
    expect(stored.data.data.items.map((item) => String(item.variantId))).toEqual([serviceVariant]);
    const [product] = (await client.get<{ data: { stock: number }[] }>(
      `/garment/products/suggest?query=${encodeURIComponent(String(added.barcode))}`)).data.data;
    expect(product.stock).toBe(1);
  });

  it('reports a sale the service accepted as saved when removing the draft it replaces fails afterwards', async () => {
    const warnings = captureWarnings();
    await (await openDatabase(p))!.execute('DROP TABLE local_drafts');
    const invoiceNumber = await reserved();
    const result = await save({ status: 'final', payload: payloadOf('final', { invoiceNumber }), sourceDraftId: 'draft-1', sourceDraftInvoiceNumber: 'DRAFT-1' });
    expect(result).toMatchObject({ success: true, mode: 'online', invoiceNumber });
    expect(warnings.map(([message]) => message)).toEqual(['Billing follow-up "draft cleanup" failed; trying again later:']);
  });

  it('fails with the service\'s refusal and queues nothing', async () => {
    const failure = await save({ status: 'final', payload: payloadOf('final', {}, []) }).catch((error: unknown) => error);
    expect(serviceMessage(failure)).toBe('items must not be empty');
    expect(await queueEntries(p)).toEqual([]);
  });
});

describe('saving a bill whose answer is lost', () => {
  const service = localServiceForSuite();
  let p: Platform;
  let client: ApiClient;

  beforeEach(async () => {
    client = clientFor(service.baseUrl).client;
    ({ p } = await enterGarmentWorkspace(service.baseUrl, client));
  });

  async function reserved(): Promise<string> {
    // Reserved as the terminal does, for its own device: the service takes no other device's number.
    const deviceId = getOrCreateDeviceId();
    return (await client.post<{ data: { invoiceNumber: string } }>('/desktop/reserve-invoice-number', { deviceId },
      { headers: { 'x-desktop-device-id': deviceId } })).data.data.invoiceNumber;
  }

  /** A client whose posts of sales and drafts reach the service, then fail with `failure`. */
  function losing(failure: string) {
    const http = answerLosingHttp(createNodeHttpService(), [{ match: (method, path) => method === 'POST' && path.includes('/sales'), failure }]);
    return { http, services: { platform: p, client: () => clientFor(service.baseUrl, http).client } };
  }

  // The host's own time-out, Qt's text for a dropped connection, Node's.
  it.each(['connection timed out', 'Connection closed', 'socket hang up'])(
    'queues a final sale the service recorded under its number, pool or none, after "%s"', async (failure) => {
      vi.spyOn(console, 'warn').mockImplementation(() => undefined);
      const invoiceNumber = await reserved();
      const { http, services } = losing(failure);
      const result = await saveBill({ status: 'final', payload: payloadOf('final', { invoiceNumber }), sourceDraftInvoiceNumber: invoiceNumber }, services);

      expect(result).toEqual({ success: true, mode: 'offline', invoiceNumber, data: { invoiceNumber, status: 'final', queued: true } });
      expect(http.lost.map((answer) => [answer.status, JSON.parse(answer.body).data.invoiceNumber])).toEqual([[200, invoiceNumber]]);
      const entries = await queueEntries(p);
      expect(entries.map((entry) => [entry.opType, entry.payload.invoiceNumber, entry.payload.sourceDraftInvoiceNumber])).toEqual([
        ['sale.final', invoiceNumber, invoiceNumber],
      ]);
      expect(entries[0].payload).toMatchObject({ orgId: readSession().storeId, moduleCode: 'POS_GARMENT', grandTotal: 900 });
    });

  it('fails a draft whose answer is lost, as before: parking it again replaces it on the service', async () => {
    const { services } = losing('connection timed out');
    await expect(saveBill({ status: 'draft', payload: payloadOf('draft', { invoiceNumber: await reserved() }) }, services))
      .rejects.toThrow('Network Error');
    expect(await queueEntries(p)).toEqual([]);
  });

  it('fails a sale whose connection was refused, and queues nothing: the service never saw it', async () => {
    const refused = { platform: p, client: () => clientFor('http://127.0.0.1:9/api').client };
    await expect(saveBill({ status: 'final', payload: payloadOf('final', { invoiceNumber: await reserved() }) }, refused))
      .rejects.toThrow('Network Error');
    expect(await queueEntries(p)).toEqual([]);
  });
});

describe('saving a bill when the service answers without success', () => {
  const scripted = scriptedServiceForSuite();

  it.each([
    [{ success: false, message: 'Billing is paused for stock audit.' }, 'Billing is paused for stock audit.'],
    [{ success: false }, 'Failed to save bill.'],
    [{ success: false, message: '' }, 'Failed to save bill.'],
    ['Service unavailable', 'Failed to save bill.'],
  ])('%j fails with %j', async (reply, message) => {
    scripted.answer = reply;
    const services = scripted.services();
    await expect(saveBill({ status: 'draft', payload: payloadOf('draft') }, services)).rejects.toThrow(message);
    expect(await queueEntries(services.platform)).toEqual([]);
  });

  it('refuses a final sale without a number when neither the service nor the pool reserves one', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await expect(saveBill({ status: 'final', payload: payloadOf('final', { invoiceNumber: '' }) }, scripted.services()))
      .rejects.toThrow('No invoice number could be reserved. Please try again.');
  });

  it('takes the number of the answer, else the number sent', async () => {
    const services = scripted.services();
    scripted.answer = { success: true, data: { invoiceNumber: 'MFH-1002' } };
    expect((await saveBill({ status: 'final', payload: payloadOf('final') }, services)).invoiceNumber).toBe('MFH-1002');
    scripted.answer = { success: true, data: {} };
    expect((await saveBill({ status: 'final', payload: payloadOf('final') }, services)).invoiceNumber).toBe('INV-41');
  });
});

describe('saving a bill offline', () => {
  let p: Platform;
  const save = (input: SaveBillInput, platform = p) => saveBill(input, {
    platform, client: () => { throw new Error('no call to the service while offline'); },
  });

  beforeEach(async () => {
    await freshSession();
    storeWorkspace('41', 'Mehta Fashion House', 'POS_GARMENT');
    markOffline();
    p = createTestPlatform();
  });

  it('needs the desktop app\'s local cache', async () => {
    await expect(save({ status: 'draft', payload: payloadOf('draft') }, platformWithoutHost()))
      .rejects.toThrow('Offline billing requires the desktop app with local cache.');
  });

  it.each([
    ['no pool', null, 'No invoice numbers allocated. Sync online before final offline billing.'],
    ['an exhausted pool', { rangeStart: 1, rangeEnd: 5, nextSequence: 6 }, 'Invoice number pool exhausted. Sync online to allocate more numbers.'],
  ])('refuses a final sale with %s and writes nothing', async (_case, allocation, message) => {
    await storePoolAllocation(allocation, p);
    await expect(save({ status: 'final', payload: payloadOf('final', { invoiceNumber: '' }) })).rejects.toThrow(message);
    expect(await queueEntries(p)).toEqual([]);
  });

  it('saves a bill holding the pool\'s last number, though the pool has nothing left for the next', async () => {
    await storePoolAllocation({ rangeStart: 5, rangeEnd: 5, prefix: 'MFH-' }, p);
    const held = await takeNextInvoiceNumber(p);
    expect(held?.invoiceNumber).toBe('MFH-5');

    const result = await save({ status: 'final', payload: payloadOf('final', { invoiceNumber: 'MFH-5' }) });

    expect(result).toMatchObject({ success: true, mode: 'offline', invoiceNumber: 'MFH-5' });
    expect((await queueEntries(p)).map((entry) => [entry.opType, entry.payload.invoiceNumber])).toEqual([['sale.final', 'MFH-5']]);
  });

  it('queues a final sale under the pool\'s next number, replaces the draft it finishes and lowers the cached stock', async () => {
    await storePoolAllocation({ rangeStart: 7, rangeEnd: 9, prefix: 'MFH-' }, p);
    await upsertProduct({ id: 'v-1', productId: 'p-1', name: 'Kurta', stock: 2, variants: [{ id: 'v-1', stock: 2 }] }, '41', 'POS_GARMENT', p);
    await upsertProduct({ id: 'v-2', productId: 'p-2', name: 'Dupatta', stock: 5 }, '41', 'POS_GARMENT', p);
    const draft = await save({ status: 'draft', payload: payloadOf('draft') });
    const [{ id: draftId }] = await queueEntries(p);

    const cart = [cartLine({ id: 'line-1', variantId: 'v-1', qty: 3 }), cartLine({ id: 'v-2', variantId: '', qty: 1 })];
    const result = await save({
      status: 'final', payload: payloadOf('final', { invoiceNumber: draft.invoiceNumber, customerId: 'temp-cust-1-abcde' }, cart),
      sourceDraftId: draftId, sourceDraftInvoiceNumber: draft.invoiceNumber,
    });

    expect(result).toEqual({ success: true, mode: 'offline', invoiceNumber: 'MFH-7', data: { invoiceNumber: 'MFH-7', status: 'final', queued: true } });
    const entries = await queueEntries(p);
    expect(entries).toHaveLength(1);
    expect(entries[0].opType).toBe('sale.final');
    expect(entries[0].payload).toMatchObject({
      invoiceNumber: 'MFH-7', customerId: 'temp-cust-1-abcde', orgId: '41', moduleCode: 'POS_GARMENT', status: 'final',
      offlineCreatedAt: '2026-01-01T00:00:00.000Z', sourceDraftId: draftId, sourceDraftInvoiceNumber: 'DRAFT-25600000',
      items: [expect.objectContaining({ variantId: 'v-1', qty: 3 }), expect.objectContaining({ id: 'v-2', qty: 1 })],
    });
    expect(await listLocalDrafts('41', 'POS_GARMENT', p)).toEqual([]);
    expect((await recordedSale('41', 'MFH-7', p))?.payload).toMatchObject({ invoiceNumber: 'MFH-7', items: [expect.objectContaining({ qty: 3 }), expect.objectContaining({ qty: 1 })] });
    expect(await recordedSale('41', draft.invoiceNumber, p)).toBeNull();
    expect(await cachedStock(p, 'v-1')).toEqual([0, 0]);
    expect(await cachedStock(p, 'v-2')).toEqual([4, 4]);
  });

  it.each([
    ['final', 'products', ['cached stock']],
    ['draft', 'local_drafts', ['local draft', 'draft cleanup']],
  ] as const)('reports a %s sale as saved once it is queued, though a local write after it fails', async (status, table, steps) => {
    const warnings = captureWarnings();
    await storePoolAllocation({ rangeStart: 7, rangeEnd: 9 }, p);
    await (await openDatabase(p))!.execute(`DROP TABLE ${table}`);
    const result = await save({ status, payload: payloadOf(status, { invoiceNumber: '' }) });
    expect(result).toMatchObject({ success: true, mode: 'offline' });
    expect((await queueEntries(p)).map((entry) => entry.payload.invoiceNumber)).toEqual([result.invoiceNumber]);
    expect(warnings.map(([message]) => message)).toEqual(steps.map((step) => `Billing follow-up "${step}" failed; trying again later:`));
  });

  it('keeps the number on screen of a final sale and takes nothing from the pool', async () => {
    await storePoolAllocation({ rangeStart: 7, rangeEnd: 9 }, p);
    const result = await save({ status: 'final', payload: payloadOf('final', { invoiceNumber: 'INV-8' }) });
    expect(result.invoiceNumber).toBe('INV-8');
    expect(await currentPool(p)).toMatchObject({ next_sequence: 7 });
    const [entry] = await queueEntries(p);
    expect(entry.payload).not.toHaveProperty('sourceDraftId');
    expect(entry.payload).not.toHaveProperty('sourceDraftInvoiceNumber');
  });

  it('parks a draft under a draft number in the queue and the local drafts, without touching the pool', async () => {
    await storePoolAllocation({ rangeStart: 7, rangeEnd: 9 }, p);
    const payload = payloadOf('draft', { invoiceNumber: 'INV-7', customerId: 'temp-cust-1-abcde', invoiceType: 'B2B', customerGstin: '27AAPFU0939F1ZV' });
    const result = await save({ status: 'draft', payload });
    expect(result).toEqual({ success: true, mode: 'offline', invoiceNumber: 'DRAFT-25600000', data: { invoiceNumber: 'DRAFT-25600000', status: 'draft', queued: true } });

    const [entry] = await queueEntries(p);
    expect(entry.opType).toBe('sale.draft');
    expect(entry.payload).toEqual({ ...payload, invoiceNumber: 'DRAFT-25600000', orgId: '41', moduleCode: 'POS_GARMENT' });
    expect(await loadLocalDraft(entry.id, p)).toMatchObject({
      id: entry.id, invoiceNumber: 'DRAFT-25600000', grandTotal: 900, invoiceType: 'B2B', customerGstin: '27AAPFU0939F1ZV',
      customer: { id: 'temp-cust-1-abcde', name: 'Asha', phone: '9876543210' }, localCart: payload.items,
    });
    expect(await currentPool(p)).toMatchObject({ next_sequence: 7 });

    // Saving the draft again keeps its number, and its copy replaces the older one: deleting
    // the draft the list shows leaves nothing behind to come back or upload.
    const again = { ...payload, invoiceNumber: 'DRAFT-25600000', grandTotal: 450 };
    expect((await save({ status: 'draft', payload: again })).invoiceNumber).toBe('DRAFT-25600000');
    const entries = await queueEntries(p);
    expect(entries.map((queued) => [queued.opType, queued.payload.grandTotal])).toEqual([['sale.draft', 450]]);
    const listed = await listLocalDrafts('41', 'POS_GARMENT', p);
    expect(listed.map((draft) => [draft.id, draft.invoiceNumber])).toEqual([[entries[0].id, 'DRAFT-25600000']]);
    await deleteLocalDraft(entries[0].id, p);
    expect(await queueEntries(p)).toEqual([]);
    expect(await listLocalDrafts('41', 'POS_GARMENT', p)).toEqual([]);
  });
});
