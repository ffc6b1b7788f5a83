// Bringing a workspace's products and customers down to the terminal: the full bootstrap
// replaces the workspace's catalogue page by page (the previous one stays until the new one is
// complete), the delta brings what changed since the workspace's last download. Every request of
// a download acts in the workspace it started in. Downloads never overlap: one asked for while
// another runs waits for it.
import { platform } from '../platform';
import type { Platform } from '../platform';
import { upsertCustomers, upsertProducts } from '../cache/catalogue';
import type { ServiceRecord } from '../cache/catalogue';
import { beginCatalogueReplacement, noteDownloadedRows, pruneRowsNotDownloaded, withSearchIndexesHeld } from '../cache/catalogueReplacement';
import type { CatalogueKind } from '../cache/catalogueReplacement';
import { storePoolAllocation, type NumberSeries } from '../cache/invoicePool';
import type { PoolAllocation } from '../cache/invoicePool';
import { oneAtATime } from '../cache/oneAtATime';
import { timeStamp } from '../cache/timeStamp';
import { deltaStart, markDeltaApplied, markFullDownloadComplete, markFullDownloadStarted } from '../cache/workspaceSyncState';
import { pinnedToWorkspace, type ApiClient } from '../session/apiClient';
import { serviceMessage } from '../session/failureMessage';
import { apiClient } from '../session/serviceClient';
import { endpoints } from '../session/serviceEndpoints';
import { readSession } from '../session/sessionStore';
import { answerData, deviceContext, deviceRequest, hasWorkspace, type DeviceContext } from './deviceContext';
import { refreshModuleSetup, refreshAttributeSuggestions, refreshOrganizationSettings } from './referenceCaches';
import { syncErrorText } from './syncErrorText';

export const INVOICE_NUMBERS_PER_ALLOCATION = 300;
// Returns are far fewer than sales.
export const CREDIT_NOTE_NUMBERS_PER_ALLOCATION = 50;

export interface BootstrapProgress {
  phase: 'products' | 'customers';
  /** The page that would be fetched next. */
  productPage?: number;
  customerPage?: number;
  totalProducts: number;
  totalCustomers: number;
  /** How many records the service holds for the workspace, when it says so. */
  productTotal?: number;
  customerTotal?: number;
}

export interface FullBootstrapResult {
  totalProducts: number;
  totalCustomers: number;
  serverTime: string;
  invoicePool: PoolAllocation | null;
}

export interface DeltaResult {
  productCount: number;
  customerCount: number;
  serverTime: unknown;
}

type ClientSource = () => ApiClient;

/** A step's failure, already worded for the cashier. */
class StepFailed extends Error {}

/**
 * Runs a step; its failure becomes the cashier's message with the reason in sync words. A step
 * inside it that failed keeps its own message.
 */
async function step<T>(message: string, work: () => Promise<T>): Promise<T> {
  try {
    return await work();
  } catch (failure) {
    if (failure instanceof StepFailed) throw failure;
    throw new StepFailed(`${message}: ${syncErrorText(failure)}`);
  }
}

function recordsOf(value: unknown): ServiceRecord[] {
  return Array.isArray(value) ? (value as ServiceRecord[]) : [];
}

function paginationOf(data: Record<string, unknown>, phase: 'products' | 'customers'): { hasMore?: unknown; total?: unknown } | undefined {
  const pagination = data.pagination as Record<string, { hasMore?: unknown; total?: unknown } | undefined> | undefined;
  return pagination?.[phase];
}

function hasMore(data: Record<string, unknown>, phase: 'products' | 'customers'): boolean {
  return paginationOf(data, phase)?.hasMore === true;
}

function totalsOf(data: Record<string, unknown>): Pick<BootstrapProgress, 'productTotal' | 'customerTotal'> {
  const total = (phase: 'products' | 'customers') => {
    const value = paginationOf(data, phase)?.total;
    return typeof value === 'number' && Number.isFinite(value) && value >= 0 ? value : undefined;
  };
  return { productTotal: total('products'), customerTotal: total('customers') };
}

/** Whether the session still names the workspace a download started in. */
function stillInWorkspace(context: DeviceContext): boolean {
  const { storeId, moduleCode } = readSession();
  return storeId === context.orgId && moduleCode === context.moduleCode;
}

/**
 * The organisation settings, module setup and attribute suggestions; a failure skips the rest.
 * They are kept under the session's workspace, so they wait for the next download after a switch.
 */
async function refreshReferenceData(warning: string, context: DeviceContext, client: ClientSource, p: Platform): Promise<void> {
  if (!stillInWorkspace(context)) return;
  try {
    await refreshOrganizationSettings(client(), { platform: p });
    await refreshModuleSetup(client(), { platform: p });
    await refreshAttributeSuggestions({ platform: p, client: client() });
  } catch (failure) {
    console.warn(warning, serviceMessage(failure));
  }
}

const ALLOCATIONS: Record<NumberSeries, { path: string; count: number; what: string }> = {
  invoice: { path: endpoints.allocateNumbers, count: INVOICE_NUMBERS_PER_ALLOCATION, what: 'Invoice pool allocation failed:' },
  credit_note: { path: endpoints.allocateCreditNoteNumbers, count: CREDIT_NOTE_NUMBERS_PER_ALLOCATION, what: 'Credit note pool allocation failed:' },
};

/** A fresh range of numbers of the series for offline bills or returns; without one the previous range stays. */
async function allocateNumbers(context: DeviceContext, client: ClientSource, p: Platform, series: NumberSeries): Promise<PoolAllocation | null> {
  const { path, count, what } = ALLOCATIONS[series];
  try {
    const response = await client().post(path, { deviceId: context.deviceId, count }, deviceRequest(context));
    const allocation = answerData(response.data) as unknown as PoolAllocation;
    if (!(await storePoolAllocation({ ...allocation, status: 'active' }, p, context.orgId, series))) {
      console.warn(what, 'the answer holds no usable range of numbers.');
      return null;
    }
    return allocation;
  } catch (failure) {
    console.warn(what, serviceMessage(failure));
    return null;
  }
}

/**
 * Where the next page of a kind starts. The page number serves every service; a service that pages
 * by cursor answers with the next one, takes it over the page number and then sends that kind alone.
 */
interface PagePosition {
  page: number;
  cursor?: number;
}

const FIRST_PAGE: PagePosition = { page: 1, cursor: 0 };

function nextPosition(data: Record<string, unknown>, phase: 'products' | 'customers', position: PagePosition): PagePosition {
  const cursor = (paginationOf(data, phase) as { nextCursor?: unknown } | undefined)?.nextCursor;
  return { page: position.page + 1, cursor: typeof cursor === 'number' && Number.isSafeInteger(cursor) && cursor >= 0 ? cursor : undefined };
}

async function bootstrapPage(context: DeviceContext, phase: 'products' | 'customers', position: PagePosition, client: ClientSource) {
  const products = phase === 'products';
  const params: Record<string, string | number> = {
    deviceId: context.deviceId, productPage: products ? position.page : 1, customerPage: products ? 1 : position.page,
  };
  if (position.cursor !== undefined) params[products ? 'productCursor' : 'customerCursor'] = position.cursor;
  const response = await client().get(endpoints.syncBootstrap, deviceRequest(context, { params }));
  return answerData(response.data);
}

/** The session's workspace, and a client whose every request acts in it. */
function startRun(client: ClientSource): { context: DeviceContext; pinned: ClientSource } {
  const context = deviceContext();
  const api = pinnedToWorkspace(client(), { storeId: context.orgId, moduleCode: context.moduleCode });
  return { context, pinned: () => api };
}

interface KindDownload {
  phase: 'products' | 'customers';
  kind: CatalogueKind;
  downloadFailed: string;
  savingFailed: string;
  write: (records: ServiceRecord[], orgId: string, moduleCode: string, p: Platform) => Promise<number>;
}

const PRODUCT_DOWNLOAD: KindDownload = {
  phase: 'products', kind: 'product', downloadFailed: 'Product download failed', savingFailed: 'Saving products to local cache failed',
  write: upsertProducts,
};
const CUSTOMER_DOWNLOAD: KindDownload = {
  phase: 'customers', kind: 'customer', downloadFailed: 'Customer download failed', savingFailed: 'Saving customers to local cache failed',
  write: upsertCustomers,
};

/**
 * Every page of one kind, each written as it comes. The next page is asked for before this one is
 * written, so the service and the cache work side by side; and a page's write is handed to the
 * host before the one before it has finished, so that carrying one page to the host overlaps
 * storing the other (most of a page's cost). Pages are still written in order, and at most two
 * are in flight. `onPage` hears each page once it is stored, with the number of records written.
 */
async function downloadPages(download: KindDownload, context: DeviceContext, client: ClientSource, p: Platform,
  onPage: (data: Record<string, unknown>, stored: number, next: PagePosition) => void): Promise<void> {
  const { orgId, moduleCode } = context;
  const fetchPage = (position: PagePosition) =>
    step(`${download.downloadFailed} (page ${position.page})`, () => bootstrapPage(context, download.phase, position, client));
  let position = FIRST_PAGE;
  let coming: Promise<Record<string, unknown>> | null = fetchPage(position);
  let writing: Promise<void> = Promise.resolve();
  while (coming) {
    // A page that could not be stored is the failure to report, even when the page after it failed too.
    const data: Record<string, unknown> = await coming.catch(async (failure: unknown) => {
      await writing;
      throw failure;
    });
    const next = nextPosition(data, download.phase, position);
    coming = hasMore(data, download.phase) ? fetchPage(next) : null;
    // A failure of the page asked for ahead is reported when it is awaited, unless a write fails first.
    coming?.catch(() => {});
    const records = recordsOf(data[download.phase]);
    const stored = step(download.savingFailed, async () => {
      await noteDownloadedRows(download.kind, records, orgId, moduleCode, p);
      return download.write(records, orgId, moduleCode, p);
    });
    stored.catch(() => {});
    const before = writing;
    writing = (async () => {
      await before;
      onPage(data, await stored, next);
    })();
    writing.catch(() => {});
    // The write before this one must be in before the next page's is handed over.
    await before;
    position = next;
  }
  await writing;
}

async function runFullBootstrap(onProgress: ((progress: BootstrapProgress) => void) | undefined, client: ClientSource, p: Platform): Promise<FullBootstrapResult> {
  const { context, pinned } = startRun(client);
  if (!hasWorkspace(context)) throw new Error('Select a store and module before syncing.');
  const { orgId, moduleCode } = context;
  await step('Device registration failed', () =>
    pinned().post(endpoints.registerDevice, { deviceId: context.deviceId, deviceType: 'DESKTOP_TERMINAL' }, deviceRequest(context)));
  await step('Local cache setup failed', async () => {
    await markFullDownloadStarted(orgId, moduleCode, p);
    await beginCatalogueReplacement(orgId, moduleCode, p);
  });

  let serverTime = timeStamp(p);
  let totalProducts = 0;
  let totalCustomers = 0;

  // A service that pages by cursor gives the totals with the first page of each kind only.
  let totals: ReturnType<typeof totalsOf> = {};
  const keepTotals = (data: Record<string, unknown>) => {
    const latest = totalsOf(data);
    totals = { productTotal: latest.productTotal ?? totals.productTotal, customerTotal: latest.customerTotal ?? totals.customerTotal };
    return totals;
  };
  const noteServerTime = (data: Record<string, unknown>) => {
    if (data.serverTime) serverTime = String(data.serverTime);
  };

  // The search indexes are rebuilt once the pages are in, which a failure of its own reports as saving.
  await step('Saving the catalogue to local cache failed', () => withSearchIndexesHeld(async () => {
    await downloadPages(PRODUCT_DOWNLOAD, context, pinned, p, (data, stored, next) => {
      noteServerTime(data);
      totalProducts += stored;
      onProgress?.({ phase: 'products', productPage: next.page, totalProducts, totalCustomers, ...keepTotals(data) });
    });
    await downloadPages(CUSTOMER_DOWNLOAD, context, pinned, p, (data, stored, next) => {
      noteServerTime(data);
      totalCustomers += stored;
      onProgress?.({ phase: 'customers', customerPage: next.page, totalProducts, totalCustomers, ...keepTotals(data) });
    });
    await step('Saving the catalogue to local cache failed', () => pruneRowsNotDownloaded(orgId, moduleCode, p));
  }, p));
  const invoicePool = await allocateNumbers(context, pinned, p, 'invoice');
  await allocateNumbers(context, pinned, p, 'credit_note');
  await markFullDownloadComplete(orgId, moduleCode, serverTime, p);
  await refreshReferenceData('Module setup cache failed during bootstrap:', context, pinned, p);
  return { totalProducts, totalCustomers, serverTime, invoicePool };
}

async function runDelta(client: ClientSource, p: Platform): Promise<DeltaResult | FullBootstrapResult | null> {
  const { context, pinned } = startRun(client);
  if (!hasWorkspace(context)) return null;
  const { orgId, moduleCode } = context;
  const since = await deltaStart(orgId, moduleCode, p);
  if (!since) return runFullBootstrap(undefined, client, p);
  const response = await pinned().get(endpoints.syncDelta, deviceRequest(context, { params: { deviceId: context.deviceId, since } }));
  const data = answerData(response.data);
  const products = recordsOf(data.products);
  const customers = recordsOf(data.customers);
  await upsertProducts(products, orgId, moduleCode, p);
  await upsertCustomers(customers, orgId, moduleCode, p);
  await markDeltaApplied(orgId, moduleCode, typeof data.serverTime === 'string' && data.serverTime ? data.serverTime : timeStamp(p), p);
  await refreshReferenceData('Module setup cache refresh failed:', context, pinned, p);
  return { productCount: products.length, customerCount: customers.length, serverTime: data.serverTime };
}

const DOWNLOADS = 'catalogue download';

/** Fills the workspace's cache from scratch; fails with the cashier's message of the step that failed. */
export function fullBootstrap(onProgress?: (progress: BootstrapProgress) => void, p: Platform = platform(), client: ClientSource = apiClient): Promise<FullBootstrapResult> {
  return oneAtATime(DOWNLOADS, () => runFullBootstrap(onProgress, client, p));
}

/** What changed since the last download; the full bootstrap when nothing was ever downloaded. */
export function deltaSync(p: Platform = platform(), client: ClientSource = apiClient): Promise<DeltaResult | FullBootstrapResult | null> {
  return oneAtATime(DOWNLOADS, () => runDelta(client, p));
}
