// How each kind of queued work reaches the billing service, and what the terminal records once
// it has: the service's ids for records made offline, the cache rows under those ids, and the
// local drafts the service now holds.
import type { Platform } from '../platform';
import { upsertCustomer, upsertProduct } from '../cache/catalogue';
import { cleanupDrafts, deleteDraftsOfQueueEntry } from '../cache/localDrafts';
import { timeStamp } from '../cache/timeStamp';
import { ApiError, type ApiClient, type ApiResponse } from '../session/apiClient';
import { answerMessage } from '../session/failureMessage';
import { endpoints } from '../session/serviceEndpoints';
import { rewriteIds } from './idRewrite';
import type { SyncEndpoints } from './syncEndpoints';
import { recordIdMapping, recordServerInvoiceNumber, type QueueOperation, type QueuePayload } from './syncQueue';

export interface RunContext {
  /** Grows during the run, so that later entries see the ids recorded by earlier ones. */
  idMap: Map<string, string>;
  endpoints: SyncEndpoints;
  orgId: string;
  moduleCode: string;
  deviceId: string;
}

/**
 * Local clean-up that may only happen once the entry is marked completed: the drafts list
 * rebuilds a missing row from any waiting "sale.draft" entry, so a row removed earlier could
 * come back and stay for good.
 */
export type AfterCompleted = () => Promise<void>;

type Upload = (entry: QueueOperation, context: RunContext, client: ApiClient, p: Platform) => Promise<AfterCompleted | void>;
type JsonObject = Record<string, unknown>;

/** The service's message when it answered with one, else the failure's own, else the fallback. */
export function uploadFailureText(failure: unknown, fallback = 'Sync failed.'): string {
  return answerMessage(failure) || (failure instanceof Error ? failure.message : '') || fallback;
}

/**
 * The service understood the entry and refuses what it says (such as an invoice number the store
 * never handed out, or one another sale already holds): sending it again unchanged cannot
 * succeed, so it waits for the cashier.
 */
export function isPermanentRefusal(failure: unknown): boolean {
  const status = failure instanceof ApiError ? failure.response?.status : undefined;
  return status === 422 || status === 409;
}

function isPresent(value: unknown): boolean {
  return value !== undefined && value !== null && value !== '';
}

function textOrNull(value: unknown): string | null {
  return isPresent(value) ? String(value) : null;
}

function asObject(value: unknown): JsonObject | null {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as JsonObject) : null;
}

/** The reply envelope, or an empty one when the body is not an object. */
function answerOf(response: ApiResponse): JsonObject {
  return asObject(response.data) ?? {};
}

function requireSuccess(response: ApiResponse, fallback: string): void {
  const answer = answerOf(response);
  if (answer.success !== true) throw new Error(textOrNull(answer.message) ?? fallback);
}

async function recordMapping(context: RunContext, tempId: unknown, serverId: string, entityType: string, p: Platform): Promise<void> {
  if (!isPresent(tempId) || !serverId) return;
  await recordIdMapping(String(tempId), serverId, entityType, p);
  context.idMap.set(String(tempId), serverId);
}

/** The customer the service already holds under this phone, when the search finds it. */
async function customerWithPhone(phone: string, context: RunContext, client: ApiClient): Promise<JsonObject | null> {
  const response = await client.get(context.endpoints.customers, { params: { search: phone } });
  const list = answerOf(response).data;
  const match = (Array.isArray(list) ? list : []).map(asObject)
    .find((customer) => customer !== null && String(customer.phone ?? '').trim() === phone);
  return match && isPresent(match.id) ? match : null;
}

async function createCustomer(payload: QueuePayload, context: RunContext, client: ApiClient): Promise<JsonObject> {
  const body = {
    name: textOrNull(payload.name),
    phone: textOrNull(payload.phone),
    email: textOrNull(payload.email),
    gstin: textOrNull(payload.gstin),
    state: textOrNull(payload.state),
    customerType: textOrNull(payload.customerType) ?? 'retail',
  };
  try {
    const customer = asObject(answerOf(await client.post(context.endpoints.customers, body)).data);
    if (!customer || !isPresent(customer.id)) throw new Error('Customer sync failed.');
    return customer;
  } catch (failure) {
    // The customer may have reached the service from another terminal, or from an earlier
    // attempt whose answer was lost: the phone finds it.
    const phone = String(payload.phone ?? '').trim();
    if (failure instanceof ApiError && failure.response?.status === 409 && phone) {
      const known = await customerWithPhone(phone, context, client);
      if (known) return known;
    }
    throw new Error(uploadFailureText(failure, 'Customer sync failed.'));
  }
}

const uploadCustomer: Upload = async (entry, context, client, p) => {
  const customer = await createCustomer(entry.payload, context, client);
  await recordMapping(context, entry.payload.tempId, String(customer.id), 'customer', p);
  await upsertCustomer({ ...customer, serverUpdatedAt: timeStamp(p) }, context.orgId, context.moduleCode, p);
};

const uploadQuickAdd: Upload = async (entry, context, client, p) => {
  const { payload } = entry;
  const answer = answerOf(await client.post(context.endpoints.quickAdd, payload.body ?? payload));
  const product = asObject(answer.data);
  if (!product) throw new Error(textOrNull(answer.message) ?? 'Quick add sync failed.');
  const variantId = String(isPresent(product.variantId) ? product.variantId : product.id ?? '');
  const productId = String(isPresent(product.productId) ? product.productId : product.id ?? '');
  await recordMapping(context, payload.tempVariantId, variantId, 'variant', p);
  await recordMapping(context, payload.tempProductId, productId, 'product', p);
  await upsertProduct({ ...product, variantId, productId, id: variantId, serverUpdatedAt: timeStamp(p) },
    context.orgId, context.moduleCode, p);
};

const uploadSaleDraft: Upload = async (entry, context, client, p) => {
  const response = await client.post(context.endpoints.saveDraft, rewriteIds(entry.payload, context.idMap),
    { headers: { 'x-desktop-device-id': context.deviceId } });
  requireSuccess(response, 'Draft sync failed.');
  return () => deleteDraftsOfQueueEntry(entry.id, p);
};

const uploadSaleFinal: Upload = async (entry, context, client, p) => {
  // A sale the cashier saved again under a new number goes under that one; the payload keeps the
  // printed number, so that the two can be matched once the service has it.
  const { resavedInvoiceNumber, ...payload } = rewriteIds(entry.payload, context.idMap);
  const sale = { ...payload, ...(isPresent(resavedInvoiceNumber) ? { invoiceNumber: resavedInvoiceNumber } : {}), deviceId: context.deviceId };
  const response = await client.post(context.endpoints.syncSale, sale, { headers: { 'x-desktop-device-id': context.deviceId } });
  requireSuccess(response, 'Sale sync failed.');
  // The receipt already carries the number the sale was queued with: a sale the service saved
  // under another one keeps both, so that the two records can be matched.
  const recorded = textOrNull(asObject(answerOf(response).data)?.invoiceNumber);
  const printed = textOrNull(entry.payload.invoiceNumber);
  if (recorded && recorded !== printed) await recordServerInvoiceNumber(entry.id, recorded, p);
  const id = textOrNull(entry.payload.sourceDraftId);
  const invoiceNumber = textOrNull(entry.payload.sourceDraftInvoiceNumber);
  if (id || invoiceNumber) return () => cleanupDrafts({ id, invoiceNumber }, p);
};

const uploadCreditNote: Upload = async (entry, context, client) => {
  const note = { ...entry.payload, deviceId: context.deviceId };
  const response = await client.post(context.endpoints.creditNotes, note, { headers: { 'x-desktop-device-id': context.deviceId } });
  requireSuccess(response, 'Credit note sync failed.');
};
/** A shift's records go up as they were kept; the service records each once. */
function shiftUpload(path: string, fallback: string): Upload {
  return async (entry, context, client) => {
    // The workspace in the payload only tells the queue which workspace's run sends it.
    const record = { ...entry.payload };
    delete record.orgId;
    delete record.moduleCode;
    const response = await client.post(path, { ...record, deviceId: context.deviceId }, { headers: { 'x-desktop-device-id': context.deviceId } });
    requireSuccess(response, fallback);
  };
}

const uploads: Record<string, Upload> = {
  'customer.create': uploadCustomer,
  'product.quickAdd': uploadQuickAdd,
  'sale.draft': uploadSaleDraft,
  'sale.final': uploadSaleFinal,
  'creditNote.final': uploadCreditNote,
  'shift.open': shiftUpload(endpoints.shiftOpening, 'Shift opening sync failed.'),
  'shift.cashMovement': shiftUpload(endpoints.shiftCashMovement, 'Cash movement sync failed.'),
  'shift.zReport': shiftUpload(endpoints.zReports, 'Z report sync failed.'),
};

/** Sends one entry; rejects with the message to record when the attempt failed. */
export async function uploadEntry(entry: QueueOperation, context: RunContext, client: ApiClient, p: Platform): Promise<AfterCompleted | void> {
  if (!Object.hasOwn(uploads, entry.opType)) throw new Error(`Unsupported sync operation: ${entry.opType}`);
  return uploads[entry.opType](entry, context, client, p);
}
