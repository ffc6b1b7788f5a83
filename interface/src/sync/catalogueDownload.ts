// Bringing a workspace's products and customers down to the terminal: the full bootstrap fills
// the cache from scratch page by page, the delta brings what changed since the last download.
// Downloads never overlap: one asked for while another runs waits for it.
import { platform } from '../platform';
import type { Platform } from '../platform';
import { clearWorkspaceCatalogue, markBootstrapComplete, saveBootstrapPage, saveDelta } from '../cache/catalogue';
import type { ServiceRecord } from '../cache/catalogue';
import { storePoolAllocation } from '../cache/invoicePool';
import type { PoolAllocation } from '../cache/invoicePool';
import { getMetaValue } from '../cache/metaStore';
import { oneAtATime } from '../cache/oneAtATime';
import { timeStamp } from '../cache/timeStamp';
import type { ApiClient } from '../session/apiClient';
import { serviceMessage } from '../session/failureMessage';
import { apiClient } from '../session/serviceClient';
import { endpoints } from '../session/serviceEndpoints';
import { answerData, deviceContext, deviceRequest, hasWorkspace, type DeviceContext } from './deviceContext';
import { refreshModuleSetup, refreshAttributeSuggestions, refreshOrganizationSettings } from './referenceCaches';
import { syncErrorText } from './syncErrorText';

export const INVOICE_NUMBERS_PER_ALLOCATION = 300;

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

/** Runs a step; its failure becomes the cashier's message with the reason in sync words. */
async function step<T>(message: string, work: () => Promise<T>): Promise<T> {
  try {
    return await work();
  } catch (failure) {
    throw new Error(`${message}: ${syncErrorText(failure)}`);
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

/** The organisation settings, module setup and attribute suggestions; a failure skips the rest. */
async function refreshReferenceData(warning: string, client: ClientSource, p: Platform): Promise<void> {
  try {
    await refreshOrganizationSettings(client(), { platform: p });
    await refreshModuleSetup(client(), { platform: p });
    await refreshAttributeSuggestions({ platform: p, client: client() });
  } catch (failure) {
    console.warn(warning, serviceMessage(failure));
  }
}

/** A fresh range of invoice numbers for offline bills; without one the previous range stays. */
async function allocateInvoiceNumbers(context: DeviceContext, client: ClientSource, p: Platform): Promise<PoolAllocation | null> {
  try {
    const response = await client().post(endpoints.allocateNumbers,
      { deviceId: context.deviceId, count: INVOICE_NUMBERS_PER_ALLOCATION }, deviceRequest(context));
    const data = answerData(response.data);
    if (Object.keys(data).length === 0) return null;
    const allocation = data as unknown as PoolAllocation;
    await storePoolAllocation({ ...allocation, status: 'active' }, p);
    return allocation;
  } catch (failure) {
    console.warn('Invoice pool allocation failed:', serviceMessage(failure));
    return null;
  }
}

async function bootstrapPage(context: DeviceContext, productPage: number, customerPage: number, client: ClientSource) {
  const response = await client().get(endpoints.syncBootstrap,
    deviceRequest(context, { params: { deviceId: context.deviceId, productPage, customerPage } }));
  return answerData(response.data);
}

async function runFullBootstrap(onProgress: ((progress: BootstrapProgress) => void) | undefined, client: ClientSource, p: Platform): Promise<FullBootstrapResult> {
  const context = deviceContext();
  if (!hasWorkspace(context)) throw new Error('Select a store and module before syncing.');
  const { orgId, moduleCode } = context;
  await step('Device registration failed', () =>
    client().post(endpoints.registerDevice, { deviceId: context.deviceId, deviceType: 'DESKTOP_TERMINAL' }, deviceRequest(context)));
  await step('Local cache setup failed', () => clearWorkspaceCatalogue(orgId, moduleCode, p));

  let serverTime = timeStamp(p);
  let totalProducts = 0;
  let totalCustomers = 0;

  let productPage = 1;
  let more = true;
  while (more) {
    const data = await step(`Product download failed (page ${productPage})`, () => bootstrapPage(context, productPage, 1, client));
    if (data.serverTime) serverTime = String(data.serverTime);
    const saved = await step('Saving products to local cache failed', () =>
      saveBootstrapPage({ orgId, moduleCode, products: recordsOf(data.products), customers: [], serverTime }, p));
    totalProducts += saved.productCount;
    more = hasMore(data, 'products');
    productPage += 1;
    onProgress?.({ phase: 'products', productPage, totalProducts, totalCustomers, ...totalsOf(data) });
  }

  let customerPage = 1;
  more = true;
  while (more) {
    const data = await step(`Customer download failed (page ${customerPage})`, () => bootstrapPage(context, 1, customerPage, client));
    if (data.serverTime) serverTime = String(data.serverTime);
    const saved = await step('Saving customers to local cache failed', () =>
      saveBootstrapPage({ orgId, moduleCode, products: [], customers: recordsOf(data.customers), serverTime }, p));
    totalCustomers += saved.customerCount;
    more = hasMore(data, 'customers');
    customerPage += 1;
    onProgress?.({ phase: 'customers', customerPage, totalProducts, totalCustomers, ...totalsOf(data) });
  }

  const invoicePool = await allocateInvoiceNumbers(context, client, p);
  await markBootstrapComplete(serverTime, p);
  await refreshReferenceData('Module setup cache failed during bootstrap:', client, p);
  return { totalProducts, totalCustomers, serverTime, invoicePool };
}

async function runDelta(client: ClientSource, p: Platform): Promise<DeltaResult | FullBootstrapResult | null> {
  const context = deviceContext();
  if (!hasWorkspace(context)) return null;
  const since = (await getMetaValue('lastSyncAt', p)) || (await getMetaValue('lastBootstrapAt', p));
  if (!since) return runFullBootstrap(undefined, client, p);
  const response = await client().get(endpoints.syncDelta, deviceRequest(context, { params: { deviceId: context.deviceId, since } }));
  const data = answerData(response.data);
  const products = recordsOf(data.products);
  const customers = recordsOf(data.customers);
  const serverTime = typeof data.serverTime === 'string' ? data.serverTime : null;
  await saveDelta({ orgId: context.orgId, moduleCode: context.moduleCode, products, customers, serverTime }, p);
  await refreshReferenceData('Module setup cache refresh failed:', client, p);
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
