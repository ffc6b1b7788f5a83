// Creating one quick-added product: on the billing service while it answers, else in the
// cached catalogue under temp ids with an offline barcode, queued as "product.quickAdd" so
// that the upload creates it on the service and maps the ids.
import type { Platform } from '../../platform';
import { upsertProduct } from '../../cache/catalogue';
import { newTempProductIds } from '../../cache/identifiers';
import { hasDatabase } from '../../cache/localDatabase';
import { nextOfflineBarcode } from '../../cache/offlineBarcode';
import { answerMessage } from '../../session/failureMessage';
import { endpoints } from '../../session/serviceEndpoints';
import { getOrCreateDeviceId, readSession } from '../../session/sessionStore';
import type { TerminalServices } from '../../session/terminalServices';
import { lastKnownReachability } from '../../session/reachability';
import { loadOrganizationSettingsCache } from '../../sync/referenceCaches';
import { enqueue } from '../../sync/syncQueue';
import { offlineProductRecord, offlineQuickAddBody, type OfflineProductRecord } from './quickAddProduct';
import type { QuickAddRequest } from './quickAddRows';

export const QUICK_ADD_FAILED = 'Quick add failed.';
export const OFFLINE_QUICK_ADD_NEEDS_LOCAL_CACHE = 'Offline quick add requires the desktop app with local cache.';
export const QUICK_ADD_NEEDS_WORKSPACE = 'Select a store and module before quick add.';
export const QUICK_ADD_NO_PRODUCT = 'The service did not return the created product. Check the product list before adding it again.';

export type QuickAddProduct = Record<string, unknown>;

export interface QuickAddResult {
  success: true;
  /** The created product: the service's, or the cached record under temp ids. */
  data: QuickAddProduct;
  queued?: true;
}

export type SubmitQuickAdd = (request: QuickAddRequest) => Promise<QuickAddResult>;

interface QuickAddAnswer {
  success?: unknown;
  message?: unknown;
  data?: QuickAddProduct;
}

async function submitOnline(request: QuickAddRequest, services: TerminalServices): Promise<QuickAddResult> {
  let answer: QuickAddAnswer | null;
  try {
    answer = (await services.client().post<QuickAddAnswer | null>(endpoints.quickAddProduct, request)).data;
  } catch (failure) {
    // A refusal (a barcode already taken) comes back as an error status with the service's words.
    throw new Error(answerMessage(failure) || QUICK_ADD_FAILED, { cause: failure });
  }
  if (answer?.success !== true) throw new Error(typeof answer?.message === 'string' && answer.message ? answer.message : QUICK_ADD_FAILED);
  // A success without the product would put an unnamed line at no price on the bill.
  const product = answer.data;
  if (typeof product !== 'object' || product === null || Array.isArray(product) || Object.keys(product).length === 0) {
    throw new Error(QUICK_ADD_NO_PRODUCT);
  }
  return { success: true, data: product };
}

interface BarcodeSettings {
  barcodePrefix?: unknown;
  barcodeSequence?: unknown;
}

async function offlineBarcode(request: QuickAddRequest, orgId: string, moduleCode: string, p: Platform): Promise<string> {
  const typed = String(request.barcode ?? '').trim();
  if (typed) return typed;
  const settings = ((await loadOrganizationSettingsCache(orgId, moduleCode, { platform: p }))?.data ?? {}) as BarcodeSettings;
  return nextOfflineBarcode({
    orgId,
    moduleCode,
    prefix: typeof settings.barcodePrefix === 'string' && settings.barcodePrefix ? settings.barcodePrefix : 'SKU',
    startAt: (settings.barcodeSequence as number | string | null | undefined) ?? 10000,
    deviceId: getOrCreateDeviceId(),
  }, p);
}

async function submitOffline(request: QuickAddRequest, p: Platform): Promise<QuickAddResult> {
  if (!hasDatabase(p)) throw new Error(OFFLINE_QUICK_ADD_NEEDS_LOCAL_CACHE);
  const { storeId: orgId, moduleCode } = readSession();
  if (!orgId || !moduleCode) throw new Error(QUICK_ADD_NEEDS_WORKSPACE);
  const body = offlineQuickAddBody(request, await offlineBarcode(request, orgId, moduleCode, p));
  const ids = newTempProductIds(p);
  const product: OfflineProductRecord = offlineProductRecord(body, ids);
  await upsertProduct(product, orgId, moduleCode, p);
  await enqueue('product.quickAdd', { body, tempProductId: ids.productId, tempVariantId: ids.variantId, orgId, moduleCode }, undefined, p);
  return { success: true, data: product, queued: true };
}

/** The product the request created, ready for the bill; a failure is raised with the cashier's text. */
export function submitQuickAdd(request: QuickAddRequest, services: TerminalServices): Promise<QuickAddResult> {
  return lastKnownReachability() ? submitOnline(request, services) : submitOffline(request, services.platform);
}
