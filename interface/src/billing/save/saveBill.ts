// Saving a bill: online straight to the billing service, offline into the sync queue with a
// number from the invoice number pool. A failure is raised with the cashier's text and leaves
// nothing behind: an online refusal queues nothing, an offline refusal writes nothing. Once the
// sale is accepted the save has succeeded: the local steps after it are follow-ups. A final sale
// whose answer was lost may stand on the service already; it is queued under the number it was
// sent with, and the upload, which the service answers as already recorded when it holds that
// number, leaves it there exactly once.
import { platform } from '../../platform';
import type { Platform } from '../../platform';
import { adjustStock } from '../../cache/catalogue';
import { newQueueId } from '../../cache/identifiers';
import { hasDatabase } from '../../cache/localDatabase';
import { cleanupDrafts, localDraftFromPayload, offlineDraftNumber, saveLocalDraft } from '../../cache/localDrafts';
import { offlineBillingReadiness, reserveInvoiceNumberIfAny } from '../../cache/invoicePool';
import { recordFinalSale } from '../../cache/salesRecord';
import { timeStamp } from '../../cache/timeStamp';
import { outcomeUnknown } from '../../session/apiClient';
import { apiClient } from '../../session/serviceClient';
import { saleDraftPath, salesPath } from '../../session/serviceEndpoints';
import { getOrCreateDeviceId, readSession } from '../../session/sessionStore';
import type { TerminalServices } from '../../session/terminalServices';
import { lastKnownReachability } from '../../session/reachability';
import { rewriteIds } from '../../sync/idRewrite';
import { enqueue, loadIdMap } from '../../sync/syncQueue';
import { runFollowUp } from './followUp';
import { isDraftNumber, needsInvoiceNumber, type SalePayload, type SaleStatus } from './salePayload';
import { tempIdsOf } from './tempIds';

export interface SaveBillInput {
  status: SaleStatus;
  payload: SalePayload;
  /** The draft a final sale replaces. */
  sourceDraftId?: string | null;
  sourceDraftInvoiceNumber?: string | null;
}

export interface SaveBillResult {
  success: true;
  /** The service's saved sale online; offline what was queued. */
  data: unknown;
  mode: 'online' | 'offline';
  /** The number under which the sale was saved. */
  invoiceNumber: string;
}

export const FAILED_TO_SAVE_BILL = 'Failed to save bill.';
export const OFFLINE_NEEDS_LOCAL_CACHE = 'Offline billing requires the desktop app with local cache.';
export const NO_INVOICE_NUMBER = 'No invoice number could be reserved. Please try again.';

interface SaleSource {
  sourceDraftId?: string;
  sourceDraftInvoiceNumber?: string;
}

function sourceFields(input: SaveBillInput): SaleSource {
  const source: SaleSource = {};
  if (input.sourceDraftId) source.sourceDraftId = input.sourceDraftId;
  if (input.sourceDraftInvoiceNumber) source.sourceDraftInvoiceNumber = input.sourceDraftInvoiceNumber;
  return source;
}

/** The draft a final sale replaces goes, with its queued upload, so it is never sent after the sale. */
function cleanupSourceDraft(input: SaveBillInput, p: Platform): Promise<void> {
  if (input.status !== 'final' || (!input.sourceDraftId && !input.sourceDraftInvoiceNumber)) return Promise.resolve();
  const draft = { id: input.sourceDraftId, invoiceNumber: input.sourceDraftInvoiceNumber };
  return runFollowUp('draft cleanup', () => cleanupDrafts(draft, p));
}

/** A reserved number, or the cashier hears that there is none: a number reserved nowhere may clash. */
async function reservedNumber(services: TerminalServices | Platform): Promise<string> {
  const reserved = 'platform' in services
    ? await reserveInvoiceNumberIfAny(services.platform, services.client)
    : await reserveInvoiceNumberIfAny(services);
  if (!reserved) throw new Error(NO_INVOICE_NUMBER);
  return reserved;
}

/** This terminal's own record of its final sales, from which its bills can be returned offline. */
function keepInSalesRecord(payload: SalePayload, invoiceNumber: string, workspace: { storeId: string; moduleCode: string }, p: Platform): Promise<void> {
  const sale = { orgId: workspace.storeId, moduleCode: workspace.moduleCode, number: invoiceNumber, payload: { ...payload, invoiceNumber } };
  return runFollowUp('sales record', () => recordFinalSale(sale, p));
}

interface SaleAnswer {
  success?: unknown;
  data?: { invoiceNumber?: unknown } | null;
  message?: unknown;
}

/**
 * The sale with the service's ids in place of the temp ids of records made offline; null while
 * any of them has not been uploaded yet.
 */
async function withServiceIds(payload: SalePayload, p: Platform): Promise<SalePayload | null> {
  const tempIds = tempIdsOf(payload);
  if (tempIds.length === 0) return payload;
  const idMap = await loadIdMap(p);
  if (!tempIds.every((id) => idMap.has(id))) return null;
  return rewriteIds(payload as unknown as Record<string, unknown>, idMap) as unknown as SalePayload;
}

async function saveOnline(input: SaveBillInput, services: TerminalServices): Promise<SaveBillResult> {
  const { storeId, moduleCode } = readSession();
  const client = services.client();
  const mapped = await withServiceIds(input.payload, services.platform);
  if (!mapped) {
    // The service does not know a record the sale names yet: the sale waits in the queue behind
    // that record's upload, which rewrites the ids then.
    if (input.status === 'draft') return saveOffline(input, services.platform);
    const invoiceNumber = needsInvoiceNumber(input.payload.invoiceNumber) ? await reservedNumber(services) : input.payload.invoiceNumber;
    return queueFinalSale(input, invoiceNumber, services.platform, { storeId, moduleCode });
  }
  let payload: SalePayload & SaleSource = mapped;
  if (input.status === 'final') {
    const invoiceNumber = needsInvoiceNumber(payload.invoiceNumber) ? await reservedNumber(services) : payload.invoiceNumber;
    payload = { ...payload, invoiceNumber, ...sourceFields(input) };
  }
  const url = input.status === 'draft' ? saleDraftPath(moduleCode) : salesPath(moduleCode);
  let reply: SaleAnswer;
  try {
    // The service takes a final bill's number only from this terminal's own numbers, and keeps a
    // draft apart from other terminals' drafts under the same number: both go by the device.
    reply = (await client.post<SaleAnswer>(url, payload, { headers: { 'x-desktop-device-id': getOrCreateDeviceId() } })).data;
  } catch (failure) {
    // Sent again as a new bill, the sale could be recorded twice: it waits in the queue instead.
    if (input.status === 'final' && outcomeUnknown(failure) && hasDatabase(services.platform)) {
      console.warn('Online sale answer lost; queued for upload.', payload.invoiceNumber);
      return queueFinalSale({ ...input, payload }, payload.invoiceNumber, services.platform, { storeId, moduleCode });
    }
    throw failure;
  }
  if (reply?.success !== true) {
    throw new Error(typeof reply?.message === 'string' && reply.message ? reply.message : FAILED_TO_SAVE_BILL);
  }
  await cleanupSourceDraft(input, services.platform);
  // A draft parked offline and now parked on the service: its waiting local copy is older.
  if (input.status === 'draft' && isDraftNumber(payload.invoiceNumber)) {
    await runFollowUp('draft cleanup', () => cleanupDrafts({ invoiceNumber: payload.invoiceNumber }, services.platform));
  }
  const saved = reply.data?.invoiceNumber;
  const invoiceNumber = typeof saved === 'string' && saved ? saved : payload.invoiceNumber;
  if (input.status === 'final') await keepInSalesRecord(payload, invoiceNumber, { storeId, moduleCode }, services.platform);
  return { success: true, data: reply.data, mode: 'online', invoiceNumber };
}

async function offlineNumber(input: SaveBillInput, p: Platform): Promise<string> {
  const current = input.payload.invoiceNumber;
  if (input.status === 'draft') return isDraftNumber(current) ? current : offlineDraftNumber(p.now());
  return needsInvoiceNumber(current) ? reservedNumber(p) : current;
}

function queuedResult(input: SaveBillInput, invoiceNumber: string): SaveBillResult {
  return { success: true, data: { invoiceNumber, status: input.status, queued: true }, mode: 'offline', invoiceNumber };
}

/** Queues a final sale under its number in the workspace it was made in; the draft it replaces and the cached stock follow. */
async function queueFinalSale(input: SaveBillInput, invoiceNumber: string, p: Platform,
  { storeId: orgId, moduleCode }: { storeId: string; moduleCode: string } = readSession()): Promise<SaveBillResult> {
  const queueId = newQueueId(p);
  const queued = { ...input.payload, invoiceNumber, orgId, moduleCode, offlineCreatedAt: timeStamp(p), ...sourceFields(input) };
  await enqueue('sale.final', queued, queueId, p);
  await keepInSalesRecord(input.payload, invoiceNumber, { storeId: orgId, moduleCode }, p);
  await cleanupSourceDraft(input, p);
  for (const item of input.payload.items) {
    await runFollowUp('cached stock', () => adjustStock(String(item.variantId || item.id || ''), Number(item.qty), p));
  }
  return queuedResult(input, invoiceNumber);
}

async function saveOffline(input: SaveBillInput, p: Platform): Promise<SaveBillResult> {
  if (!hasDatabase(p)) throw new Error(OFFLINE_NEEDS_LOCAL_CACHE);
  if (input.status === 'final') {
    // Only a bill still without a number needs the pool: one holding the pool's last number
    // (taken when the bill began) saves under it.
    if (needsInvoiceNumber(input.payload.invoiceNumber)) {
      const readiness = await offlineBillingReadiness(p);
      if (!readiness.ok) throw new Error(readiness.message);
    }
    return queueFinalSale(input, await offlineNumber(input, p), p);
  }
  const { storeId: orgId, moduleCode } = readSession();
  const invoiceNumber = await offlineNumber(input, p);
  const queueId = newQueueId(p);
  const queued = { ...input.payload, invoiceNumber, orgId, moduleCode };
  await enqueue('sale.draft', queued, queueId, p);
  const draft = localDraftFromPayload(queued, { id: queueId, queueId, orgId, moduleCode }, p.now());
  await runFollowUp('local draft', async () => void (await saveLocalDraft(draft, p)));
  // Parked again, the draft keeps its number: the older copy goes, so it can neither come back
  // in the list nor reach the service after this one.
  await runFollowUp('draft cleanup', () => cleanupDrafts({ invoiceNumber, keepQueueId: queueId }, p));
  return queuedResult(input, invoiceNumber);
}

export function saveBill(
  input: SaveBillInput,
  services: TerminalServices = { platform: platform(), client: apiClient },
): Promise<SaveBillResult> {
  return lastKnownReachability() ? saveOnline(input, services) : saveOffline(input, services.platform);
}
