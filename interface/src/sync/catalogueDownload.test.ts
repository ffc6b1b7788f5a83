import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Platform } from '../platform';
import { startLoopbackServer, type LoopbackServer } from '../platform/testing/loopbackServer';
import { captureWarnings } from '../platform/testing/consoleWarnings';
import { localServiceForSuite } from '../platform/testing/localService';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { cacheCounts, searchCustomers, searchProducts, upsertProducts } from '../cache/catalogue';
import { currentPool, storePoolAllocation } from '../cache/invoicePool';
import { workspaceSyncState } from '../cache/workspaceSyncState';
import { ApiError, type ApiClient } from '../session/apiClient';
import { customersPath, endpoints } from '../session/serviceEndpoints';
import { getOrCreateDeviceId, storeSignIn, storeWorkspace } from '../session/sessionStore';
import { clientFor, freshSession, signInWithModule, signInWithWorkspace } from '../session/testing/serviceSession';
import { deltaSync, fullBootstrap, type BootstrapProgress } from './catalogueDownload';
import { loadModuleSetup } from './referenceCaches';
import { syncErrorTexts } from './syncErrorText';
import { syncStatus } from './syncStatus';

interface Sent {
  method: string;
  url: string;
  params?: unknown;
  headers?: Record<string, string>;
}

/** The real client, with every request it is asked to send written down. */
function recording(client: ApiClient, refuse: (url: string) => boolean = () => false) {
  const sent: Sent[] = [];
  const note = (method: string, url: string, options?: { params?: unknown; headers?: Record<string, string> }) => {
    sent.push({ method, url, params: options?.params, headers: options?.headers });
    if (refuse(url)) throw new ApiError('Request failed with status code 503', { url }, { data: { success: false, message: 'Numbers are busy' }, status: 503, statusText: '', headers: {}, request: { url } });
  };
  const wrapped: ApiClient = {
    ...client,
    get: async (url, options) => {
      note('GET', url, options);
      return client.get(url, options);
    },
    post: async (url, data, options) => {
      note('POST', url, options);
      return client.post(url, data, options);
    },
  };
  return { client: wrapped, sent };
}

// A demo store holds a couple of thousand products: each full download takes seconds here.
describe('downloading a workspace from the local billing service', { timeout: 60000 }, () => {
  // Small pages, so that a demo store takes several of them.
  const service = localServiceForSuite({ TAVORIN_BOOTSTRAP_PAGE_SIZE: '600' });
  let p: Platform;
  let warnings: unknown[][] = [];
  beforeEach(async () => {
    await freshSession();
    p = createTestPlatform();
    warnings = captureWarnings();
  });
  afterEach(() => vi.restoreAllMocks());

  it('fills the cache page by page, takes a range of invoice numbers and the reference data', async () => {
    const { storeId, moduleCode } = await signInWithWorkspace(service.baseUrl);
    const { client, sent } = recording(clientFor(service.baseUrl).client);
    const progress: BootstrapProgress[] = [];
    const result = await fullBootstrap((step) => progress.push(step), p, () => client);

    const counts = await cacheCounts(storeId, moduleCode, p);
    expect([counts.productCount, counts.customerCount]).toEqual([result.totalProducts, result.totalCustomers]);
    expect(result.totalProducts).toBeGreaterThan(600);
    expect(result.totalCustomers).toBeGreaterThan(0);
    expect([counts.lastBootstrapAt, counts.lastSyncAt]).toEqual([result.serverTime, result.serverTime]);

    const pages = sent.filter((request) => request.url === endpoints.syncBootstrap).map((request) => request.params);
    const productPages = progress.filter((step) => step.phase === 'products').length;
    const customerPages = progress.length - productPages;
    expect(productPages).toBeGreaterThan(1);
    const deviceId = getOrCreateDeviceId();
    // Each page passes back the cursor the previous answer gave: the service then sends that kind alone.
    expect(pages).toEqual([
      ...[...Array(productPages)].map((_, index) => ({ deviceId, productPage: index + 1, customerPage: 1, productCursor: index === 0 ? 0 : expect.any(Number) })),
      ...[...Array(customerPages)].map((_, index) => ({ deviceId, productPage: 1, customerPage: index + 1, customerCursor: index === 0 ? 0 : expect.any(Number) })),
    ]);
    const cursors = pages.map((params) => (params as { productCursor?: number }).productCursor).filter((cursor) => cursor !== undefined);
    expect(cursors).toEqual([...cursors].sort((a, b) => a - b));
    expect(new Set(cursors).size).toBe(productPages);
    // The service's totals say how far the download has come, page by page.
    const totals = { productTotal: result.totalProducts, customerTotal: result.totalCustomers };
    expect(progress[0]).toEqual({ phase: 'products', productPage: 2, totalProducts: 600, totalCustomers: 0, ...totals });
    expect(progress.at(-1)).toEqual({ phase: 'customers', customerPage: customerPages + 1, totalProducts: result.totalProducts, totalCustomers: result.totalCustomers, ...totals });
    const deviceRequests = sent.filter((request) => request.url.startsWith('/desktop/') || request.url.startsWith('/sync/'));
    expect(deviceRequests.every((request) => request.headers?.['x-desktop-device-id'] === deviceId)).toBe(true);

    const pool = await currentPool(p);
    expect(pool).toMatchObject({ status: 'active', range_end: Number(pool?.range_start) + 299 });
    expect(result.invoicePool).toMatchObject({ rangeStart: pool?.range_start });
    expect(await loadModuleSetup(storeId, moduleCode, { platform: p })).not.toBeNull();
    expect(warnings).toEqual([]);

    const status = await syncStatus(p, () => client);
    expect(status).toMatchObject({ mode: 'online', poolRemaining: 300, productCount: result.totalProducts, scoped: true });
    expect(status.remote).toBeTypeOf('object');
  });

  it('brings changes made since the last download, and bootstraps when nothing was ever downloaded', async () => {
    const { storeId, moduleCode } = await signInWithWorkspace(service.baseUrl);
    const { client } = clientFor(service.baseUrl);
    const first = await deltaSync(p, () => client);
    expect(first).toHaveProperty('totalProducts');
    const { lastBootstrapAt } = await workspaceSyncState(storeId, moduleCode, p);

    const phone = `98${String(Date.now()).slice(-8)}`;
    await client.post(customersPath(moduleCode), { name: 'Delta Customer', phone });
    const delta = await deltaSync(p, () => client);
    expect(delta).toMatchObject({ customerCount: 1, productCount: 0 });
    expect(await searchCustomers(storeId, moduleCode, phone, undefined, p)).toMatchObject([{ name: 'Delta Customer', phone }]);
    expect(await workspaceSyncState(storeId, moduleCode, p)).toEqual({
      lastBootstrapAt, lastSyncAt: (delta as { serverTime: string }).serverTime, needsFullDownload: false,
    });
  });

  it('gives each workspace its own download: store A, then store B, then A again', async () => {
    const a = await signInWithModule(service.baseUrl, 'POS_GARMENT');
    const { client, sent } = recording(clientFor(service.baseUrl).client);
    const downloads = () => sent.filter((request) => request.url === endpoints.syncBootstrap || request.url === endpoints.syncDelta)
      .map((request) => request.url);
    await deltaSync(p, () => client);
    expect(downloads().every((url) => url === endpoints.syncBootstrap)).toBe(true);
    const aState = await workspaceSyncState(a.storeId, a.moduleCode, p);

    // B was never downloaded: it gets a full download, not a delta since A's time.
    const b = await signInWithModule(service.baseUrl, 'POS_PHARMA');
    expect(b.storeId).not.toBe(a.storeId);
    sent.length = 0;
    await deltaSync(p, () => client);
    expect(downloads()[0]).toBe(endpoints.syncBootstrap);
    expect((await cacheCounts(b.storeId, b.moduleCode, p)).productCount).toBeGreaterThan(0);

    // A customer added in A meanwhile comes with A's delta, which starts from A's own time.
    storeWorkspace(a.storeId, 'Mehta Fashion House', a.moduleCode);
    const phone = `97${String(Date.now()).slice(-8)}`;
    await clientFor(service.baseUrl).client.post(customersPath(a.moduleCode), { name: 'Meanwhile in A', phone });
    sent.length = 0;
    await deltaSync(p, () => client);
    expect(sent.filter((request) => request.url === endpoints.syncDelta).map((request) => (request.params as { since: string }).since))
      .toEqual([aState.lastSyncAt]);
    expect(downloads()).toEqual([endpoints.syncDelta]);
    expect(await searchCustomers(a.storeId, a.moduleCode, phone, undefined, p)).toMatchObject([{ name: 'Meanwhile in A' }]);
  });

  it('keeps the previous invoice numbers when the service gives none, and still completes', async () => {
    await signInWithWorkspace(service.baseUrl);
    await storePoolAllocation({ allocationId: 'old', rangeStart: 1, rangeEnd: 10 }, p);
    const { client } = recording(clientFor(service.baseUrl).client, (url) => url === endpoints.allocateNumbers);
    const result = await fullBootstrap(undefined, p, () => client);
    expect(result.invoicePool).toBeNull();
    expect(await currentPool(p)).toMatchObject({ allocation_id: 'old' });
    expect(warnings).toEqual([['Invoice pool allocation failed:', 'Numbers are busy']]);
  });

  it('needs a workspace', async () => {
    await expect(fullBootstrap(undefined, p, () => clientFor(service.baseUrl).client)).rejects.toThrow('Select a store and module before syncing.');
    expect(await deltaSync(p, () => clientFor(service.baseUrl).client)).toBeNull();
  });

  it('reports the local counts as offline when the service does not answer', async () => {
    const workspace = await signInWithWorkspace(service.baseUrl);
    await upsertProducts([{ id: 'v1' }, { id: 'v2' }], workspace.storeId, workspace.moduleCode, p);
    const status = await syncStatus(p, () => clientFor('https://billing.example.in/api').client);
    expect(status).toMatchObject({ mode: 'offline', poolRemaining: null, available: true, scoped: true });
    expect(status.productCount).toBe(2);
    expect(status.remote).toBeUndefined();
  });
});

describe('downloading from a service that answers what the local one does not', () => {
  let server: LoopbackServer;
  let baseUrl: string;
  let answers: (path: string, query: URLSearchParams) => [number, string | object];
  beforeAll(async () => {
    server = await startLoopbackServer((request, response) => {
      const url = new URL(request.url ?? '/', 'http://localhost');
      const [status, body] = answers(url.pathname.replace(/^\/api/, ''), url.searchParams);
      const text = typeof body === 'string' ? body : JSON.stringify(body);
      response.writeHead(status, { 'Content-Type': typeof body === 'string' ? 'text/html' : 'application/json' }).end(text);
    });
    baseUrl = server.baseUrl;
  });
  afterAll(() => server.stop());
  beforeEach(async () => {
    await freshSession();
    storeSignIn('token', 'refresh', 'org_user', null);
    storeWorkspace('store-1', 'Mehta Fashion House', 'POS_GARMENT');
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  });
  afterEach(() => vi.restoreAllMocks());

  const product = (id: string) => ({ id, name: `Item ${id}` });
  /** Three product pages, one customer page without pagination, and no server time anywhere. */
  function threeProductPages(path: string, query: URLSearchParams, letter = 'p'): [number, string | object] {
    if (path !== endpoints.syncBootstrap) return [200, { success: true, data: null }];
    const page = Number(query.get('productPage'));
    if (query.get('customerPage') !== '1') return [200, { success: true, data: {} }];
    return [200, { success: true, data: { products: [product(`${letter}${page}`)], customers: [{ id: `c${page}` }], pagination: { products: { hasMore: page < 3 } } } }];
  }

  it('follows the pages the service announces and takes the local time when it gives none', async () => {
    answers = threeProductPages;
    const p = createTestPlatform();
    const progress: BootstrapProgress[] = [];
    const result = await fullBootstrap((step) => progress.push(step), p, () => clientFor(baseUrl).client);
    expect(progress).toEqual([
      { phase: 'products', productPage: 2, totalProducts: 1, totalCustomers: 0 },
      { phase: 'products', productPage: 3, totalProducts: 2, totalCustomers: 0 },
      { phase: 'products', productPage: 4, totalProducts: 3, totalCustomers: 0 },
      // A service that pages by number only: the customer phase asks for product page 1 again and keeps only that answer's customers.
      { phase: 'customers', customerPage: 2, totalProducts: 3, totalCustomers: 1 },
    ]);
    expect(result).toEqual({ totalProducts: 3, totalCustomers: 1, serverTime: '2026-01-01T00:00:00.000Z', invoicePool: null });
    expect(await workspaceSyncState('store-1', 'POS_GARMENT', p)).toEqual({
      lastBootstrapAt: '2026-01-01T00:00:00.000Z', lastSyncAt: '2026-01-01T00:00:00.000Z', needsFullDownload: false,
    });
  });

  /** Three product pages, with the n-th bootstrap request answered as given. */
  function failingRequest(n: number, answer: [number, string | object]) {
    let requests = 0;
    return (path: string, query: URLSearchParams): [number, string | object] => {
      if (path === endpoints.syncBootstrap) requests += 1;
      return path === endpoints.syncBootstrap && requests === n ? answer : threeProductPages(path, query);
    };
  }

  it.each([
    ['registration answered 404 without a message', (path: string) => (path === endpoints.registerDevice ? [404, { success: false }] : [200, {}]),
      `Device registration failed: ${syncErrorTexts.notFound}`],
    ['a product page the server has no route for', failingRequest(2, [404, '<pre>Cannot GET /api/sync/bootstrap</pre>']),
      `Product download failed (page 2): ${syncErrorTexts.notDeployed}`],
    ['the first customer page', failingRequest(4, [503, { success: false, message: 'Try later' }]),
      'Customer download failed (page 1): Try later'],
  ] as const)('fails with the step\'s message: %s', async (_case, answer, message) => {
    answers = answer as typeof answers;
    const p = createTestPlatform();
    await expect(fullBootstrap(undefined, p, () => clientFor(baseUrl).client)).rejects.toThrow(message);
    expect(await workspaceSyncState('store-1', 'POS_GARMENT', p)).toMatchObject({ lastBootstrapAt: '', needsFullDownload: true });
  });

  it('reports a page it cannot store, while the next page is already on its way, as a saving failure', async () => {
    // Page 1 holds a product without a key, which the cache refuses; page 2, asked for
    // meanwhile, fails too: the cashier hears of the page that could not be stored.
    answers = (path, query) => {
      if (path !== endpoints.syncBootstrap) return [200, { success: true, data: null }];
      if (query.get('productPage') === '2') return [500, ''];
      return [200, { success: true, data: { products: [{ name: 'No key' }], pagination: { products: { hasMore: true } } } }];
    };
    const p = createTestPlatform();
    await expect(fullBootstrap(undefined, p, () => clientFor(baseUrl).client)).rejects.toThrow(/^Saving products to local cache failed: /);
    expect(await workspaceSyncState('store-1', 'POS_GARMENT', p)).toMatchObject({ needsFullDownload: true });
  });

  it('keeps the previous catalogue whole when a re-download fails at page 3, and downloads in full at the next sync', async () => {
    const p = createTestPlatform();
    answers = threeProductPages;
    await fullBootstrap(undefined, p, () => clientFor(baseUrl).client);
    const before = await workspaceSyncState('store-1', 'POS_GARMENT', p);

    // The service's catalogue changes: every product is now a "q" one.
    const renamed = (path: string, query: URLSearchParams) => threeProductPages(path, query, 'q');
    let requests = 0;
    answers = (path, query) => {
      if (path === endpoints.syncBootstrap && ++requests === 3) return [500, ''];
      return renamed(path, query);
    };
    await expect(fullBootstrap(undefined, p, () => clientFor(baseUrl).client)).rejects.toThrow(`Product download failed (page 3): ${syncErrorTexts.serverError}`);
    const names = async () => (await searchProducts('store-1', 'POS_GARMENT', 'Item', undefined, p)).map((record) => record.id).sort();
    expect(await names()).toEqual(['p1', 'p2', 'p3', 'q1', 'q2']);
    expect(await workspaceSyncState('store-1', 'POS_GARMENT', p)).toEqual({ ...before, needsFullDownload: true });

    answers = (path, query) => {
      if (path === endpoints.syncDelta) return [500, { success: false, message: 'a delta was asked for' }];
      return renamed(path, query);
    };
    expect(await deltaSync(p, () => clientFor(baseUrl).client)).toHaveProperty('totalProducts', 3);
    expect(await names()).toEqual(['q1', 'q2', 'q3']);
    expect(await workspaceSyncState('store-1', 'POS_GARMENT', p)).toMatchObject({ needsFullDownload: false });
  });
});
