import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { platformWithoutHost } from '../../platform';
import type { Platform } from '../../platform';
import { openDatabase } from '../../cache/localDatabase';
import { localServiceForSuite } from '../../platform/testing/localService';
import { startLoopbackServer, type LoopbackServer } from '../../platform/testing/loopbackServer';
import { createTestPlatform } from '../../platform/testing/testPlatform';
import type { ApiClient } from '../../session/apiClient';
import { storeWorkspace } from '../../session/sessionStore';
import { clientFor, freshSession, recordingClientFor, signInWithModule, type RecordedCall } from '../../session/testing/serviceSession';
import { markOffline, probeReachability } from '../../session/reachability';
import { CUSTOMER_NOT_SAVED, resolveSaleCustomer, TAX_INVOICE_CUSTOMER_REQUIRED, type SaleCustomerInput } from './customerResolution';
import type { CustomerRecord } from './salePayload';

const typed = (fields: Partial<SaleCustomerInput> = {}): SaleCustomerInput => ({
  selectedCustomer: null, enteredName: '', enteredPhone: '', enteredGstin: '', invoiceType: 'B2C', isUniversalContext: false, ...fields,
});

let serial = 0;
/** A 10-digit mobile number no demo customer has. */
function newPhone(): string {
  serial += 1;
  return `6${String(Date.now()).slice(-7)}${String(serial).padStart(2, '0')}`;
}

async function queued(p: Platform, opType: string) {
  const rows = await (await openDatabase(p))!.select('SELECT id, payload FROM sync_queue WHERE op_type = ?', [opType]);
  return rows.map((row) => JSON.parse(String(row.payload)));
}

describe('customer resolution against the local billing service', () => {
  const service = localServiceForSuite();
  let p: Platform;
  let client: ApiClient;
  let calls: RecordedCall[];
  const resolve = (input: SaleCustomerInput) => resolveSaleCustomer(input, { platform: p, client: () => client });

  async function enter(moduleCode: string) {
    await signInWithModule(service.baseUrl, moduleCode);
    await probeReachability(clientFor(service.baseUrl).client);
  }

  async function serviceCustomers(path: string, search: string): Promise<CustomerRecord[]> {
    const reply = await clientFor(service.baseUrl).client.get<{ data: CustomerRecord[] }>(`${path}?search=${encodeURIComponent(search)}`);
    return reply.data.data;
  }

  async function createdOnService(path: string, body: Record<string, unknown>): Promise<CustomerRecord> {
    return (await clientFor(service.baseUrl).client.post<{ data: CustomerRecord }>(path, body)).data.data;
  }

  beforeEach(async () => {
    await freshSession();
    p = createTestPlatform();
    ({ client, calls } = recordingClientFor(service.baseUrl));
    await enter('POS_GARMENT');
  });

  it.each([
    ['nothing typed', typed()],
    ['a walk-in name with a phone', typed({ enteredName: 'Walk-in Customer', enteredPhone: '9876543210' })],
    ['a walk-in draft', typed({ enteredName: 'walkin', saveStatus: 'draft' })],
  ])('bills %s as walk-in without asking the service', async (_case, input) => {
    expect(await resolve(input)).toEqual({ finalCustomerId: null, matchedCustomer: null, error: null, usedWalkInFallback: false });
    expect(calls).toEqual([]);
  });

  it('links the customer whose phone is typed and creates nobody', async () => {
    const [existing] = (await serviceCustomers('/customers', '98')).filter((customer) => String(customer.phone).length === 10);
    const result = await resolve(typed({ enteredPhone: String(existing.phone) }));
    expect(result).toMatchObject({ finalCustomerId: existing.id, matchedCustomer: { id: existing.id, phone: existing.phone }, error: null });
    expect(calls).toEqual([{ method: 'GET', url: `/customers?search=${existing.phone}` }]);
  });

  it('creates a new customer once on the service; the next sale to the same phone finds it', async () => {
    const phone = newPhone();
    // A name no demo customer has.
    const first = await resolve(typed({ enteredName: 'Meera Quillfeather', enteredPhone: phone }));
    expect(first.finalCustomerId).toMatch(/^\d+$/);
    expect(calls.map((call) => call.method)).toEqual(['GET', 'GET', 'POST']);
    expect(calls[1].url).toBe('/customers?search=Meera%20Quillfeather');
    expect(calls[2].body).toEqual({ name: 'Meera Quillfeather', phone, gstin: null, state: null, customerType: 'retail' });

    const second = await resolve(typed({ enteredName: 'meera quillfeather', enteredPhone: phone }));
    expect(second.finalCustomerId).toBe(first.finalCustomerId);
    expect(calls.filter((call) => call.method === 'POST')).toHaveLength(1);
    expect(await serviceCustomers('/customers', phone)).toHaveLength(1);
    // Nothing went to the offline cache or the queue.
    expect(await queued(p, 'customer.create')).toEqual([]);
  });

  it('renames a chosen customer whose name was edited, but never to a made-up name', async () => {
    const phone = newPhone();
    const chosen = await createdOnService('/customers', { name: 'Kiran Shah', phone, email: 'kiran@example.in' });
    const renamed = await resolve(typed({ selectedCustomer: chosen, enteredName: 'Kiran D. Shah', enteredPhone: phone }));
    expect(renamed).toMatchObject({ finalCustomerId: chosen.id, matchedCustomer: { name: 'Kiran D. Shah', email: 'kiran@example.in' } });
    expect((await serviceCustomers('/customers', phone))[0]).toMatchObject({ name: 'Kiran D. Shah', email: 'kiran@example.in' });

    calls.length = 0;
    const madeUp = await resolve(typed({ selectedCustomer: renamed.matchedCustomer, enteredName: 'Customer 123456' }));
    expect(madeUp.finalCustomerId).toBe(chosen.id);
    expect(calls).toEqual([]);
  });

  it('turns a retail customer into a business with the GSTIN of a tax invoice in universal context', async () => {
    await enter('POS_ALL_IN_ONE');
    const phone = newPhone();
    const chosen = await createdOnService('/universal/customers', { name: 'Apex Traders', phone, customerType: 'retail' });
    const result = await resolve(typed({
      selectedCustomer: chosen, enteredName: 'Apex Traders', enteredPhone: phone, enteredGstin: '27aapfu0939f1zv',
      invoiceType: 'B2B', isUniversalContext: true,
    }));
    expect(calls).toEqual([{ method: 'PUT', url: `/universal/customers/${chosen.id}`, body: expect.objectContaining({ customerType: 'business', gstin: '27AAPFU0939F1ZV' }) }]);
    expect(result.matchedCustomer).toMatchObject({ id: chosen.id, customerType: 'business', gstin: '27AAPFU0939F1ZV' });
    expect((await serviceCustomers('/universal/customers', phone))[0]).toMatchObject({ customerType: 'business', gstin: '27AAPFU0939F1ZV' });
  });

  it.each([
    ['as stored', 'Sagar Textiles', 0],
    ['with the name edited', 'Sagar Textiles Pvt Ltd', 1],
  ])('keeps a business customer\'s GSTIN and type on the service when billed on a retail invoice, named %s', async (_case, name, updates) => {
    await enter('POS_ALL_IN_ONE');
    const phone = newPhone();
    const chosen = await createdOnService('/universal/customers',
      { name: 'Sagar Textiles', phone, customerType: 'business', gstin: '27AAPFU0939F1ZV' });
    const result = await resolve(typed({
      selectedCustomer: chosen, enteredName: name, enteredPhone: phone, invoiceType: 'B2C', isUniversalContext: true,
    }));
    expect(result.finalCustomerId).toBe(chosen.id);
    expect(calls.filter((call) => call.method === 'PUT')).toHaveLength(updates);
    expect((await serviceCustomers('/universal/customers', phone))[0])
      .toMatchObject({ id: chosen.id, name, customerType: 'business', gstin: '27AAPFU0939F1ZV' });
  });

  it('goes on with the customer as it was when the service refuses the update', async () => {
    const chosen = { id: '99999999', name: 'Gone Customer', phone: '9000000000' };
    const result = await resolve(typed({ selectedCustomer: chosen, enteredName: 'Another Name' }));
    expect(calls.map((call) => call.method)).toEqual(['PUT']);
    expect(result).toEqual({ finalCustomerId: '99999999', matchedCustomer: chosen, error: null, usedWalkInFallback: false });
  });
});

describe('customer resolution without the billing service', () => {
  let p: Platform;
  beforeEach(async () => {
    await freshSession();
    storeWorkspace('41', 'Mehta Fashion House', 'POS_GARMENT');
    markOffline();
    p = createTestPlatform();
  });
  const resolve = (input: SaleCustomerInput, platform = p) => resolveSaleCustomer(input, {
    platform, client: () => { throw new Error('no call to the service while offline'); },
  });

  it('creates a customer under a temp id, queues its creation and finds it again at the next sale', async () => {
    const first = await resolve(typed({ enteredName: 'Farah Khan', enteredPhone: '9123456780', enteredGstin: '27AAPFU0939F1ZV', invoiceType: 'B2B' }));
    expect(first.finalCustomerId).toMatch(/^temp-cust-1767225600000-/);
    expect(first.matchedCustomer).toMatchObject({ id: first.finalCustomerId, name: 'Farah Khan', customerType: 'business' });
    expect(await queued(p, 'customer.create')).toEqual([{
      tempId: first.finalCustomerId, name: 'Farah Khan', phone: '9123456780', gstin: '27AAPFU0939F1ZV', state: 'Maharashtra', customerType: 'business',
      orgId: '41', moduleCode: 'POS_GARMENT',
    }]);

    const byPhone = await resolve(typed({ enteredName: 'Farah', enteredPhone: '9123456780' }));
    const byName = await resolve(typed({ enteredName: 'FARAH KHAN' }));
    expect([byPhone.finalCustomerId, byName.finalCustomerId]).toEqual([first.finalCustomerId, first.finalCustomerId]);
    expect(await queued(p, 'customer.create')).toHaveLength(1);
  });

  it('names a customer known only by a phone after the phone', async () => {
    const result = await resolve(typed({ enteredPhone: '9123456781' }));
    expect(result.matchedCustomer).toMatchObject({ name: 'Customer 9123456781', phone: '9123456781', gstin: null, customerType: 'retail' });
  });

  it.each([
    ['a tax invoice', typed({ enteredName: 'Farah Khan', invoiceType: 'B2B' }),
      { finalCustomerId: null, matchedCustomer: null, error: TAX_INVOICE_CUSTOMER_REQUIRED, usedWalkInFallback: false }],
    ['a retail invoice', typed({ enteredPhone: '9123456780' }),
      { finalCustomerId: null, matchedCustomer: null, error: CUSTOMER_NOT_SAVED, usedWalkInFallback: false }],
    ['a draft', typed({ enteredName: 'Farah Khan', invoiceType: 'B2B', saveStatus: 'draft' }),
      { finalCustomerId: null, matchedCustomer: null, error: null, usedWalkInFallback: true }],
  ])('refuses %s whose customer can be kept nowhere, and saves a draft without it', async (_case, input, expected) => {
    expect(await resolve(input, platformWithoutHost())).toEqual(expected);
  });

  it('keeps nothing on a terminal without a workspace', async () => {
    await freshSession();
    expect((await resolve(typed({ enteredName: 'Farah Khan' }))).error).toBe(CUSTOMER_NOT_SAVED);
    expect(await queued(p, 'customer.create')).toEqual([]);
  });
});

describe('customer resolution when the service answers oddly', () => {
  let server: LoopbackServer;
  let answers: [number, unknown][];
  let seen: string[];
  let p: Platform;

  beforeEach(async () => {
    answers = [];
    seen = [];
    server = await startLoopbackServer((request, response) => {
      const reachability = request.url === '/api/workspaces/mine';
      if (!reachability) seen.push(`${request.method} ${request.url}`);
      const [status, body] = reachability ? [200, { success: true, data: { stores: [] } }] : answers.shift() ?? [500, {}];
      response.writeHead(status, { 'content-type': 'application/json' }).end(JSON.stringify(body));
    });
    await freshSession();
    storeWorkspace('41', 'Mehta Fashion House', 'POS_GARMENT');
    await probeReachability(clientFor(server.baseUrl).client);
    p = createTestPlatform();
  });
  afterEach(() => server.stop());

  const found = { success: true, data: [{ id: '12', name: 'Farah Khan', phone: '9123456780' }] };
  const none = { success: true, data: [] };

  it.each([
    ['a failed search is tried once more', [[503, {}], [200, found]], ['GET phone', 'GET phone'], '12'],
    ['a failed creation is not tried again; the searches are', [[200, none], [200, none], [500, {}], [200, none], [200, none]],
      ['GET phone', 'GET name', 'POST', 'GET phone', 'GET name'], 'temp'],
    ['searches without success find nobody; a creation without an id creates nobody', [[200, { success: false, data: found.data }],
      [200, { success: false, data: found.data }], [200, { success: true, data: { name: 'Farah Khan' } }]], ['GET phone', 'GET name', 'POST'], 'temp'],
  ])('%s', async (_case, script, requests, expectedId) => {
    answers = script as [number, unknown][];
    const result = await resolveSaleCustomer(typed({ enteredName: 'Farah Khan', enteredPhone: '9123456780' }),
      { platform: p, client: () => clientFor(server.baseUrl).client });
    const named = seen.map((line) => line.replace('/api/customers?search=9123456780', 'phone')
      .replace('/api/customers?search=Farah%20Khan', 'name').replace(' /api/customers', ''));
    expect(named).toEqual(requests);
    if (expectedId === 'temp') {
      expect(result.finalCustomerId).toMatch(/^temp-cust-/);
      expect(await queued(p, 'customer.create')).toHaveLength(1);
    } else {
      expect(result.finalCustomerId).toBe(expectedId);
    }
  });
});
