// The words the sync status control shows: what an upload or a download achieved, what the
// cache pill and the buttons say. Plain functions of what they are given, no clock, no I/O.
import { answerMessage } from '../session/failureMessage';
import type { QueueOperation } from './syncQueue';
import type { UploadRunResult } from './uploadRun';

/** What the control last learnt of the offline cache of the session's workspace. */
export interface SyncStats {
  products: number;
  customers: number;
  /** Time stamp of the last download; empty text when there was none. */
  lastSync: string;
  /** Invoice numbers the service says this device has left; null when it said nothing. */
  poolRemaining: number | null;
  /** Queue entries waiting for upload; entries given up as failed are not waiting. */
  pending: number;
  /** Queue entries past the retry limit, waiting for the cashier to retry or discard them. */
  attention: number;
}

export const emptyStats: SyncStats = { products: 0, customers: 0, lastSync: '', poolRemaining: null, pending: 0, attention: 0 };

/** How the cashier knows a queue entry: the bill's number, else the kind of work. */
export function entryLabel(entry: QueueOperation): string {
  const number = entry.opType === 'creditNote.final' ? entry.payload.creditNoteNumber : entry.payload.invoiceNumber;
  return typeof number === 'string' && number !== '' ? number : entry.opType;
}

/** Why a full download did not start, naming the entries that hold it back. */
export function blockedDownloadMessage(blockedBy: QueueOperation[] | undefined, run: Partial<UploadRunResult>): string {
  if (!blockedBy || blockedBy.length === 0) return uploadMessage(run, 'Upload pending items before full download.');
  const shown = blockedBy.slice(0, 3).map((entry) => (entry.error ? `${entryLabel(entry)} (${entry.error})` : entryLabel(entry)));
  const more = blockedBy.length > shown.length ? ` and ${blockedBy.length - shown.length} more` : '';
  return `Full download waits for queued work to upload: ${shown.join(', ')}${more}.`;
}

export function attentionLabel(count: number): string {
  return `${count} need attention`;
}

function amountText(value: unknown): string {
  const amount = Number(value);
  return Number.isFinite(amount) ? `₹ ${amount.toFixed(2)}` : '';
}

function timeText(stamp: string): string {
  const time = new Date(stamp);
  return Number.isNaN(time.getTime()) ? stamp : time.toLocaleString();
}

/** What the attention list shows of an entry: the bill, its amount and time, and the service's reason. */
export function attentionDetails(entry: QueueOperation): { title: string; facts: string; reason: string } {
  const creditNote = entry.opType === 'creditNote.final';
  const sale = entry.opType.startsWith('sale.') || creditNote;
  const title = creditNote ? `Credit note ${entryLabel(entry)}` : sale ? `Bill ${entryLabel(entry)}` : entryLabel(entry);
  const facts = [sale ? amountText(entry.payload.grandTotal) : '', timeText(entry.createdAt), `${entry.retries} attempts`]
    .filter(Boolean).join(' · ');
  return { title, facts, reason: entry.error || 'No reason given.' };
}

export function discardQuestion(entry: QueueOperation): string {
  const what = entry.opType.startsWith('sale.') ? `bill ${entryLabel(entry)}` : entryLabel(entry);
  return `Discard ${what}? The service will never receive it; a copy stays in the terminal's discard log.`;
}

export function uploadMessage(run: Partial<UploadRunResult> | null | undefined, fallback = 'Upload complete.'): string {
  const processed = run?.processed ?? 0;
  const remaining = run?.remaining ?? 0;
  if (run?.skipped && run.reason === 'offline') return 'Cannot sync while offline.';
  if (processed > 0 && remaining === 0) return `Uploaded ${processed} item(s) to server.`;
  if (processed > 0) return `Uploaded ${processed}, ${remaining} still pending.`;
  if (remaining > 0 && run?.lastError) return `Upload failed: ${run.lastError}`;
  if (remaining > 0) return `${remaining} item(s) still pending.`;
  return fallback;
}

/** Counts of a full download (totals) or, should a download answer as a delta, its counts. */
export interface DownloadCounts {
  totalProducts?: number;
  totalCustomers?: number;
  productCount?: number;
  customerCount?: number;
}

export function downloadMessage(download: DownloadCounts | null | undefined): string {
  const products = download?.totalProducts ?? download?.productCount ?? 0;
  const customers = download?.totalCustomers ?? download?.customerCount ?? 0;
  return `Downloaded ${products} products and ${customers} customers for offline use.`;
}

/** The text of a failed Upload or Download: the service's words, else the failure's, else the default. */
export function actionFailureText(failure: unknown, fallback: string): string {
  return answerMessage(failure) || (failure instanceof Error ? failure.message : '') || fallback;
}

export interface CachePillState {
  uploading: boolean;
  downloading: boolean;
  /** Uploading, downloading, or the page reloading its own data. */
  busy: boolean;
  hasWorkspace: boolean;
  /** False outside the desktop host, where there is no offline cache to count. */
  hasDatabase: boolean;
  stats: SyncStats;
}

export function cachePillLabel(state: CachePillState): string {
  if (state.busy) {
    if (state.downloading) return 'Downloading...';
    return state.uploading ? 'Uploading...' : 'Syncing...';
  }
  if (!state.hasWorkspace) return 'Select a module to sync';
  if (!state.hasDatabase) return 'Cache: browser dev mode';
  const { products, customers, pending } = state.stats;
  const counts = `${products} products · ${customers} customers`;
  return pending > 0 ? `${counts} · ${pending} pending` : counts;
}

/** The last download in the user's own date and time format; "Never" when there is none to read. */
export function lastSyncText(lastSync: string): string {
  if (!lastSync) return 'Never';
  const time = new Date(lastSync);
  return Number.isNaN(time.getTime()) ? 'Never' : time.toLocaleString();
}

export function cacheHoverText(message: string, hasWorkspace: boolean, stats: SyncStats): string {
  if (message) return message;
  if (!hasWorkspace) return 'Choose a store module to download offline cache';
  const lastSync = `Last sync: ${lastSyncText(stats.lastSync)}`;
  return stats.poolRemaining === null ? lastSync : `${lastSync} · Invoice pool: ${stats.poolRemaining} left`;
}

export function connectionHoverText(online: boolean): string {
  return online ? 'Click to recheck connection' : 'No connection to billing server';
}

export function uploadHoverText(uploading: boolean, hasWorkspace: boolean, pending: number): string {
  if (uploading) return 'Uploading...';
  return hasWorkspace ? `Upload pending local changes (${pending} pending)` : 'Select a module first';
}

export function downloadHoverText(downloading: boolean, hasWorkspace: boolean): string {
  if (downloading) return 'Downloading full cache...';
  return hasWorkspace ? 'Download full offline cache (products, customers, invoice pool)' : 'Select a module first';
}

export function renumberedText(entry: QueueOperation): string {
  return `Bill ${entryLabel(entry)} (printed) was recorded by the service as ${entry.serverInvoiceNumber}.`;
}

/** The label of the queue chip: entries needing attention first, else sales recorded under another number. */
export function queueNoticeLabel(attention: number, renumbered: number): string {
  if (attention > 0) return attentionLabel(attention);
  return renumbered > 0 ? `${renumbered} renumbered` : '';
}
