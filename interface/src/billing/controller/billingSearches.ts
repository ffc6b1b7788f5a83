// The two searches of a billing screen: products by name or barcode, customers by name or
// phone. The billing service answers while it is known to be reachable; the cached catalogue
// answers otherwise, and also when the service refuses, cannot be reached inside the host or
// has not answered within a short limit, so that a service that accepts connections but never
// answers does not stall the counter. When the cache knows nothing of the text, a slow answer
// is still awaited for a while: the product may be one the cache has not received yet, and
// calling it unknown would send the cashier to quick-add an item the store already sells.
// A scan of a barcode the freshly downloaded catalogue holds bills from it at once, and the
// service's answer follows as a confirmation.
import { platform, type Platform } from '../../platform';
import { searchCustomers, searchProducts, type ServiceRecord } from '../../cache/catalogue';
import { productsWithBarcode, productsWithScaleCode } from '../../cache/productByBarcode';
import { isCatalogueFresh } from '../../cache/catalogueFreshness';
import { apiClient } from '../../session/serviceClient';
import { customersPath, productSuggestPath } from '../../session/serviceEndpoints';
import { readSession } from '../../session/sessionStore';
import type { TerminalServices } from '../../session/terminalServices';
import { lastKnownReachability } from '../../session/reachability';
import { loadOrganizationSettingsCache } from '../../sync/referenceCaches';
import { EAN13_LENGTH, readScaleBarcode, scaleItemUnknown, scaleItemWithoutRate, scaleLayoutsOf, scaleQuantity } from '../scale/scaleBarcode';
import type { CartLine } from '../../money/cartLine';
import { catalogueLine } from './productLine';
import type { CustomerRecord } from '../save/salePayload';

/** How long a lookup waits for the service before the cache answers instead. */
export const SERVICE_LOOKUP_LIMIT_MS = 600;
/** How long a lookup the cache cannot answer waits for the service in all. */
export const SERVICE_LOOKUP_PATIENCE_MS = 5000;
export const SERVICE_TOO_SLOW = 'The billing service did not answer in time.';

type CacheSearch = (orgId: string, moduleCode: string, text: string, p: Platform) => Promise<ServiceRecord[]>;

interface SearchKind {
  /** The service path with its query parameter, for the workspace's module. */
  url: (moduleCode: string, text: string) => string;
  cache: CacheSearch;
}

interface Envelope {
  success?: unknown;
  data?: unknown;
}

/** The service's records, or null when it answered without success. */
async function serviceRecords(services: TerminalServices, url: string, signal: AbortSignal): Promise<ServiceRecord[] | null> {
  const reply = (await services.client().get<Envelope>(url, { signal })).data;
  if (reply?.success !== true) return null;
  return Array.isArray(reply.data) ? (reply.data as ServiceRecord[]) : [];
}

/** The answer, or a failure once `ms` have passed since the lookup was sent. */
function answerWithin<T>(answer: Promise<T>, ms: number): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const tooSlow = new Promise<never>((_resolve, reject) => {
    timer = setTimeout(() => reject(new Error(SERVICE_TOO_SLOW)), ms);
  });
  return Promise.race([answer, tooSlow]).finally(() => clearTimeout(timer));
}

async function findWithFallback(kind: SearchKind, query: string, services: TerminalServices): Promise<ServiceRecord[]> {
  const text = query.trim();
  if (!text) return [];
  // Read at each search, so a workspace chosen a moment ago decides where to look.
  const { storeId, moduleCode } = readSession();
  const { hasHost } = services.platform;
  const fromCache = (): Promise<ServiceRecord[]> =>
    hasHost && storeId && moduleCode ? kind.cache(storeId, moduleCode, text, services.platform) : Promise.resolve([]);
  if (!lastKnownReachability()) return fromCache();

  const abort = new AbortController();
  const asked = serviceRecords(services, kind.url(moduleCode, text), abort.signal);
  asked.catch(() => undefined); // read below, or no longer wanted once the cache has answered
  const sentAt = Date.now();
  try {
    try {
      return (await answerWithin(asked, SERVICE_LOOKUP_LIMIT_MS)) ?? (await fromCache());
    } catch (failure) {
      // Outside the host there is no cache to fall back on: the caller hears of the failure.
      if (!hasHost) throw failure;
      if (!(failure instanceof Error) || failure.message !== SERVICE_TOO_SLOW) return await fromCache();
    }
    const cached = await fromCache();
    if (cached.length > 0) return cached;
    try {
      return (await answerWithin(asked, Math.max(0, SERVICE_LOOKUP_PATIENCE_MS - (Date.now() - sentAt)))) ?? cached;
    } catch {
      return cached;
    }
  } finally {
    abort.abort();
  }
}

const products: SearchKind = {
  url: (moduleCode, text) => `${productSuggestPath(moduleCode)}?query=${encodeURIComponent(text)}`,
  cache: (orgId, moduleCode, text, p) => searchProducts(orgId, moduleCode, text, 25, p),
};

// A scan asks the cache for the exact barcode first, and only then for anything like it.
const scannedProducts: SearchKind = {
  url: products.url,
  cache: async (orgId, moduleCode, text, p) => {
    const exact = await productsWithBarcode(orgId, moduleCode, text, p);
    return exact.length > 0 ? exact : products.cache(orgId, moduleCode, text, p);
  },
};

// A scale label's item, by its scale code alone.
const scaleCodeProducts: SearchKind = {
  url: (moduleCode, code) => `${productSuggestPath(moduleCode)}?scaleCode=${encodeURIComponent(code)}`,
  cache: (orgId, moduleCode, code, p) => productsWithScaleCode(orgId, moduleCode, code, p),
};

const customers: SearchKind = {
  url: (moduleCode, text) => `${customersPath(moduleCode)}?search=${encodeURIComponent(text)}`,
  cache: (orgId, moduleCode, text, p) => searchCustomers(orgId, moduleCode, text, 20, p),
};

const defaultServices = (): TerminalServices => ({ platform: platform(), client: apiClient });

/** Product records for a name or barcode; an empty text finds nothing. */
export function findProducts(query: string, services: TerminalServices = defaultServices()): Promise<ServiceRecord[]> {
  return findWithFallback(products, query, services);
}

/** Customer records for a name or phone; an empty text finds nothing. */
export function findCustomers(query: string, services: TerminalServices = defaultServices()): Promise<ServiceRecord[]> {
  return findWithFallback(customers, query, services);
}

/**
 * Not found: quick-add may add it; refused: the cashier hears why, and nothing is billed. A line
 * billed from the cache while the service is thought to answer carries the service's line for
 * the same barcode to come (null when it does not answer in time or knows no such barcode).
 */
export type BarcodeScan =
  | { found: true; line: CartLine; serviceLine?: Promise<CartLine | null> }
  | { found: false; refused?: string };

/** The line of the product whose barcode is exactly the text, among these records. */
function exactLine(records: ServiceRecord[], text: string): CartLine | null {
  return records.map(catalogueLine).find((line) => line.barcode === text) ?? null;
}

/** The service's own line for the barcode, asked in the background. */
async function serviceLineFor(text: string, services: TerminalServices): Promise<CartLine | null> {
  const abort = new AbortController();
  try {
    const records = await answerWithin(serviceRecords(services, products.url(readSession().moduleCode, text), abort.signal),
      SERVICE_LOOKUP_PATIENCE_MS);
    return records ? exactLine(records, text) : null;
  } catch {
    return null;
  } finally {
    abort.abort();
  }
}

/**
 * The scan answered by the cache without waiting for the service: the service is thought to
 * answer, the catalogue was brought up to date a few minutes ago and holds the barcode exactly.
 * Null when the scan must go the ordinary way (offline, the cache is the ordinary way anyway).
 */
async function scanFromFreshCatalogue(text: string, services: TerminalServices): Promise<BarcodeScan | null> {
  const { storeId, moduleCode } = readSession();
  const p = services.platform;
  if (!p.hasHost || !storeId || !moduleCode || !lastKnownReachability() || !isCatalogueFresh(storeId, moduleCode, p)) return null;
  const line = exactLine(await productsWithBarcode(storeId, moduleCode, text, p).catch(() => []), text);
  if (!line) return null;
  const serviceLine = serviceLineFor(text, services);
  return { found: true, line, serviceLine };
}

/**
 * A weighing scale's label as the line it bills, when the text is one by the layouts the
 * organisation's settings (cached with the workspace) list; null for an ordinary barcode.
 */
async function scaleLabelScan(text: string, services: TerminalServices): Promise<BarcodeScan | null> {
  if (text.length !== EAN13_LENGTH || !/^\d+$/.test(text)) return null;
  const { storeId, moduleCode } = readSession();
  const settings = await loadOrganizationSettingsCache(storeId, moduleCode, { platform: services.platform }).catch(() => null);
  const reading = readScaleBarcode(text, scaleLayoutsOf(settings?.data));
  if (!reading.scale) return null;
  if ('refused' in reading) return { found: false, refused: reading.refused };
  let records: ServiceRecord[] = [];
  try {
    records = await findWithFallback(scaleCodeProducts, reading.itemCode, services);
  } catch {
    // Same as an item code no product has.
  }
  const record = records.find((candidate) => String(candidate.scaleCode ?? '').trim() === reading.itemCode);
  if (!record) return { found: false, refused: scaleItemUnknown(reading.itemCode) };
  const line = catalogueLine(record);
  const qty = scaleQuantity(reading, Number(line.rate));
  if (qty === null) return { found: false, refused: scaleItemWithoutRate(line.name) };
  return { found: true, line: { ...line, qty } };
}

/**
 * A scanned barcode becomes the product whose barcode is exactly the scanned text; only when no
 * product has it, the first product found for it. A search that fails counts as nothing found,
 * so the cashier can add the item by hand.
 */
export async function scanBarcode(barcode: string, services: TerminalServices = defaultServices()): Promise<BarcodeScan> {
  const text = barcode.trim();
  const label = await scaleLabelScan(text, services);
  if (label) return label;
  const cached = await scanFromFreshCatalogue(text, services);
  if (cached) return cached;
  try {
    const lines = (await findWithFallback(scannedProducts, text, services)).map(catalogueLine);
    const line = lines.find((candidate) => candidate.barcode === text) ?? lines[0];
    if (line) return { found: true, line };
  } catch {
    // Same as an unknown barcode.
  }
  return { found: false };
}

/** A full mobile number finds only the customer whose phone is exactly that number. */
export async function findCustomerByMobile(mobileNo: string, services: TerminalServices = defaultServices()): Promise<CustomerRecord | null> {
  const found = await findCustomers(mobileNo, services);
  return (found.find((customer) => customer.phone === mobileNo) as CustomerRecord | undefined) ?? null;
}

/** Shorter numbers are still being typed. */
export const MOBILE_LOOKUP_LENGTH = 10;
