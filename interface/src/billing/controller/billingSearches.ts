// The two searches of a billing screen: products by name or barcode, customers by name or
// phone. The billing service answers while it is known to be reachable; the cached catalogue
// answers otherwise, and also when the service refuses, cannot be reached inside the host or
// has not answered within a short limit (its later answer is dropped), so that a service that
// accepts connections but never answers does not stall the counter.
import { platform, type Platform } from '../../platform';
import { searchCustomers, searchProducts, type ServiceRecord } from '../../cache/catalogue';
import { productsWithBarcode } from '../../cache/productByBarcode';
import { apiClient } from '../../session/serviceClient';
import { customersPath, productSuggestPath } from '../../session/serviceEndpoints';
import { readSession } from '../../session/sessionStore';
import type { TerminalServices } from '../../session/terminalServices';
import { lastKnownReachability } from '../../sync/reachability';
import type { CartLine } from '../../money/cartLine';
import { catalogueLine } from './productLine';
import type { CustomerRecord } from '../save/salePayload';

/** How long a lookup waits for the service before the cache answers instead. */
export const SERVICE_LOOKUP_LIMIT_MS = 600;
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

/** The service's answer, or a failure once the limit passes (the request is then cancelled). */
async function answerWithinLimit(services: TerminalServices, url: string): Promise<Envelope | null> {
  const abort = new AbortController();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const tooSlow = new Promise<never>((_resolve, reject) => {
    timer = setTimeout(() => {
      abort.abort();
      reject(new Error(SERVICE_TOO_SLOW));
    }, SERVICE_LOOKUP_LIMIT_MS);
  });
  try {
    const asked = services.client().get<Envelope>(url, { signal: abort.signal }).then((reply) => reply.data);
    return await Promise.race([asked, tooSlow]);
  } finally {
    clearTimeout(timer);
  }
}

async function findWithFallback(kind: SearchKind, query: string, services: TerminalServices): Promise<ServiceRecord[]> {
  const text = query.trim();
  if (!text) return [];
  // Read at each search, so a workspace chosen a moment ago decides where to look.
  const { storeId, moduleCode } = readSession();
  if (lastKnownReachability()) {
    try {
      const reply = await answerWithinLimit(services, kind.url(moduleCode, text));
      if (reply?.success === true) return Array.isArray(reply.data) ? (reply.data as ServiceRecord[]) : [];
    } catch (failure) {
      // Outside the host there is no cache to fall back on: the caller hears of the failure.
      if (!services.platform.hasHost) throw failure;
    }
  }
  if (!services.platform.hasHost || !storeId || !moduleCode) return [];
  return kind.cache(storeId, moduleCode, text, services.platform);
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

export type BarcodeScan = { found: true; line: CartLine } | { found: false };

/**
 * A scanned barcode becomes the product whose barcode is exactly the scanned text; only when no
 * product has it, the first product found for it. A search that fails counts as nothing found,
 * so the cashier can add the item by hand.
 */
export async function scanBarcode(barcode: string, services: TerminalServices = defaultServices()): Promise<BarcodeScan> {
  const text = barcode.trim();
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
