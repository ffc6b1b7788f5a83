// Saving a return as a credit note: numbered from the credit note series (reserved on the
// service, else from this terminal's range), recorded on the service when it answers, else
// queued to upload after the sale it reverses. Either way this terminal keeps it in its record
// of its sales, so a later return of the same bill offline sees what was taken back, and the
// returned goods go back into the cached stock.
import { adjustStock } from '../../cache/catalogue';
import { newQueueId } from '../../cache/identifiers';
import { reserveInvoiceNumberIfAny } from '../../cache/invoicePool';
import { hasDatabase } from '../../cache/localDatabase';
import { recordCreditNote } from '../../cache/salesRecord';
import { timeStamp } from '../../cache/timeStamp';
import { outcomeUnknown } from '../../session/apiClient';
import { serviceMessage } from '../../session/failureMessage';
import { lastKnownReachability } from '../../session/reachability';
import { endpoints } from '../../session/serviceEndpoints';
import { getOrCreateDeviceId, readSession } from '../../session/sessionStore';
import type { TerminalServices } from '../../session/terminalServices';
import { enqueue } from '../../sync/syncQueue';
import { runFollowUp } from '../save/followUp';
import { buildCreditNote, type CreditNotePayload, type ExchangeFields, type ReturnPick } from './creditNotePayload';
import type { RefundMode, ReturnableSale } from './returnableSale';

export const NO_CREDIT_NOTE_NUMBER = 'No credit note number could be reserved. Sync online to allocate credit note numbers.';
export const OFFLINE_RETURN_NEEDS_CACHE = 'Offline returns require the desktop app with local cache.';

export interface SavedCreditNote {
  creditNote: CreditNotePayload;
  mode: 'online' | 'offline';
}

async function afterSaved(note: CreditNotePayload, services: TerminalServices): Promise<void> {
  const { storeId, moduleCode } = readSession();
  const record = { orgId: storeId, moduleCode, number: note.creditNoteNumber, invoiceNumber: note.invoiceNumber, payload: { ...note } };
  await runFollowUp('credit note record', () => recordCreditNote(record, services.platform));
  for (const item of note.items) {
    await runFollowUp('cached stock', () => adjustStock(item.variantId, -item.qty, services.platform));
  }
}

async function queueCreditNote(note: CreditNotePayload, services: TerminalServices): Promise<SavedCreditNote> {
  const { storeId: orgId, moduleCode } = readSession();
  const p = services.platform;
  await enqueue('creditNote.final', { ...note, orgId, moduleCode, offlineCreatedAt: timeStamp(p) }, newQueueId(p), p);
  await afterSaved(note, services);
  return { creditNote: note, mode: 'offline' };
}

/**
 * Saves the return of the picked quantities; fails with the cashier's text and leaves nothing
 * behind when the service refuses it or no number can be had.
 */
export async function saveCreditNote(sale: ReturnableSale, picks: readonly ReturnPick[], refundMode: RefundMode,
  services: TerminalServices, extra: ExchangeFields = {}): Promise<SavedCreditNote> {
  // Checked before a number is taken, so a mistaken pick uses up no number.
  buildCreditNote(sale, picks, refundMode, '');
  const online = lastKnownReachability();
  if (!online && !hasDatabase(services.platform)) throw new Error(OFFLINE_RETURN_NEEDS_CACHE);
  const number = await reserveInvoiceNumberIfAny(services.platform, services.client, 'credit_note');
  if (!number) throw new Error(NO_CREDIT_NOTE_NUMBER);
  const note = { ...buildCreditNote(sale, picks, refundMode, number), ...extra };
  if (!online) return queueCreditNote(note, services);
  const deviceId = getOrCreateDeviceId();
  try {
    const reply = (await services.client().post<{ success?: unknown; message?: unknown }>(endpoints.creditNotes, { ...note, deviceId },
      { headers: { 'x-desktop-device-id': deviceId } })).data;
    if (reply?.success !== true) throw new Error(typeof reply?.message === 'string' && reply.message ? reply.message : 'Failed to save the return.');
  } catch (failure) {
    // The service may hold it already: queued under its number, the upload lands it once.
    if (outcomeUnknown(failure) && hasDatabase(services.platform)) return queueCreditNote(note, services);
    throw failure instanceof Error && !(failure as { response?: unknown }).response ? failure : new Error(serviceMessage(failure));
  }
  await afterSaved(note, services);
  return { creditNote: note, mode: 'online' };
}
