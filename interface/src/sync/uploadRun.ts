// One pass over the queued work of the session's workspace, batch after batch: in each batch
// creations first, then drafts and sales, one request at a time, every request in the workspace
// the pass started in. A failed sale ends the pass, so sales reach the service in order, until it
// reaches the retry limit or the service refuses it for good: then it needs the cashier's
// attention and the sales behind it go on.
import { platform } from '../platform';
import type { Platform } from '../platform';
import { oneAtATime } from '../cache/oneAtATime';
import { pendingCount } from '../cache/pendingCount';
import { pinnedToWorkspace, type ApiClient } from '../session/apiClient';
import { failureMessage } from '../session/failureMessage';
import { apiClient } from '../session/serviceClient';
import { getOrCreateDeviceId, readSession } from '../session/sessionStore';
import { probeReachability } from '../session/reachability';
import { syncEndpointSet } from './syncEndpoints';
import {
  isStillWaiting, loadIdMap, selectWaitingEntriesOfWorkspace, setEntryStatus, UPLOAD_BATCH, type QueueOperation,
} from './syncQueue';
import { isPermanentRefusal, uploadEntry, uploadFailureText, type RunContext } from './uploadOperations';

export interface UploadRunResult {
  skipped: boolean;
  reason?: 'offline' | 'no_workspace';
  processed: number;
  failed: number;
  /** Every entry of the workspace still waiting after the run. */
  remaining?: number;
  /** Message of the last failure; empty text when none. */
  lastError?: string;
}

/** From this many failed attempts on an entry counts as failed: it waits for the cashier. */
export const RETRY_LIMIT = 5;

interface BatchOutcome {
  processed: number;
  failed: number;
  lastError: string;
  /** A sale failed and may still go up: the sales behind it wait for the next pass. */
  salesHeld: boolean;
}

async function uploadBatch(entries: QueueOperation[], context: RunContext, client: ApiClient, p: Platform): Promise<BatchOutcome> {
  const outcome: BatchOutcome = { processed: 0, failed: 0, lastError: '', salesHeld: false };
  for (const entry of entries) {
    // A draft deleted (or an entry discarded) since the batch was read is not sent.
    if (!(await isStillWaiting(entry.id, p))) continue;
    let afterCompleted;
    try {
      afterCompleted = await uploadEntry(entry, context, client, p);
    } catch (failure) {
      outcome.lastError = uploadFailureText(failure);
      const retries = entry.retries + 1;
      const givenUp = retries >= RETRY_LIMIT || isPermanentRefusal(failure);
      await setEntryStatus(entry.id, givenUp ? 'failed' : 'pending', outcome.lastError, retries, p);
      outcome.failed += 1;
      // Sales and credit notes reach the service in the order they were made: after a failed
      // one the rest wait, unless it has been given up on.
      if ((entry.opType.startsWith('sale.') || entry.opType === 'creditNote.final') && !givenUp) {
        outcome.salesHeld = true;
        break;
      }
      continue;
    }
    await setEntryStatus(entry.id, 'completed', null, undefined, p);
    outcome.processed += 1;
    try {
      await afterCompleted?.();
    } catch (failure) {
      // The service has the entry; local tidying that failed is not a failed upload.
      console.warn('Clean-up after upload failed:', failureMessage(failure));
    }
  }
  return outcome;
}

async function uploadQueue(p: Platform, sessionClient: ApiClient): Promise<UploadRunResult> {
  if (!(await probeReachability(sessionClient))) return { skipped: true, reason: 'offline', processed: 0, failed: 0 };
  const { storeId, moduleCode } = readSession();
  if (!storeId || !moduleCode) return { skipped: true, reason: 'no_workspace', processed: 0, failed: 0 };
  // A store switched during the pass must not receive this workspace's work.
  const client = pinnedToWorkspace(sessionClient, { storeId, moduleCode });

  const context: RunContext = {
    idMap: await loadIdMap(p),
    endpoints: syncEndpointSet(moduleCode),
    orgId: storeId,
    moduleCode,
    deviceId: getOrCreateDeviceId(),
  };
  let processed = 0;
  let failed = 0;
  let lastError = '';
  // Batch after batch until nothing uploadable is left. An entry tried once in this pass is not
  // tried again in it, so an entry that keeps failing cannot hold the pass in a loop.
  const tried = new Set<string>();
  for (;;) {
    const entries = await selectWaitingEntriesOfWorkspace(storeId, moduleCode, UPLOAD_BATCH, p, tried);
    if (entries.length === 0) break;
    for (const entry of entries) tried.add(entry.id);
    const batch = await uploadBatch(entries, context, client, p);
    processed += batch.processed;
    failed += batch.failed;
    if (batch.lastError) lastError = batch.lastError;
    if (batch.salesHeld) break;
  }
  if (tried.size === 0) return { skipped: false, processed: 0, failed: 0, remaining: 0 };

  const remaining = await pendingCount(storeId, moduleCode, p);
  return { skipped: false, processed, failed, remaining, lastError };
}

/**
 * Uploads the queue of the session's workspace. Runs never overlap: one asked for while
 * another is going waits for it to end, then runs itself and sees what is left.
 */
export function runUpload(p: Platform = platform(), client: () => ApiClient = apiClient): Promise<UploadRunResult> {
  return oneAtATime('sync-upload-run', () => uploadQueue(p, client()));
}
