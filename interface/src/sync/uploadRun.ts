// One pass over the queued work of the session's workspace: creations first, then drafts and
// sales, one request at a time, every request in the workspace the pass started in. A failed
// sale ends the pass, so sales reach the service in order, until it reaches the retry limit or
// the service refuses it for good: then it needs the cashier's attention and the sales behind it go on.
import { platform } from '../platform';
import type { Platform } from '../platform';
import { oneAtATime } from '../cache/oneAtATime';
import { pinnedToWorkspace, type ApiClient } from '../session/apiClient';
import { failureMessage } from '../session/failureMessage';
import { apiClient } from '../session/serviceClient';
import { getOrCreateDeviceId, readSession } from '../session/sessionStore';
import { probeReachability } from './reachability';
import { syncEndpointSet } from './syncEndpoints';
import { isStillWaiting, loadIdMap, selectWaitingEntriesOfWorkspace, setEntryStatus, UPLOAD_BATCH } from './syncQueue';
import { isPermanentRefusal, uploadEntry, uploadFailureText, type RunContext } from './uploadOperations';

export interface UploadRunResult {
  skipped: boolean;
  reason?: 'offline' | 'no_workspace';
  processed: number;
  failed: number;
  /** Waiting entries of the workspace after the run, at most one batch. */
  remaining?: number;
  /** Message of the last failure; empty text when none. */
  lastError?: string;
}

/** From this many failed attempts on an entry counts as failed: it waits for the cashier. */
export const RETRY_LIMIT = 5;

async function uploadQueue(p: Platform, sessionClient: ApiClient): Promise<UploadRunResult> {
  if (!(await probeReachability(sessionClient))) return { skipped: true, reason: 'offline', processed: 0, failed: 0 };
  const { storeId, moduleCode } = readSession();
  if (!storeId || !moduleCode) return { skipped: true, reason: 'no_workspace', processed: 0, failed: 0 };
  // A store switched during the pass must not receive this workspace's work.
  const client = pinnedToWorkspace(sessionClient, { storeId, moduleCode });

  const entries = await selectWaitingEntriesOfWorkspace(storeId, moduleCode, UPLOAD_BATCH, p);
  if (entries.length === 0) return { skipped: false, processed: 0, failed: 0, remaining: 0 };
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
  for (const entry of entries) {
    // A draft deleted (or an entry discarded) since the batch was read is not sent.
    if (!(await isStillWaiting(entry.id, p))) continue;
    let afterCompleted;
    try {
      afterCompleted = await uploadEntry(entry, context, client, p);
    } catch (failure) {
      lastError = uploadFailureText(failure);
      const retries = entry.retries + 1;
      const givenUp = retries >= RETRY_LIMIT || isPermanentRefusal(failure);
      await setEntryStatus(entry.id, givenUp ? 'failed' : 'pending', lastError, retries, p);
      failed += 1;
      // Sales reach the service in the order they were made: after a failed one the rest wait,
      // unless it has been given up on.
      if (entry.opType.startsWith('sale.') && !givenUp) break;
      continue;
    }
    await setEntryStatus(entry.id, 'completed', null, undefined, p);
    processed += 1;
    try {
      await afterCompleted?.();
    } catch (failure) {
      // The service has the entry; local tidying that failed is not a failed upload.
      console.warn('Clean-up after upload failed:', failureMessage(failure));
    }
  }

  const remaining = (await selectWaitingEntriesOfWorkspace(storeId, moduleCode, UPLOAD_BATCH, p)).length;
  return { skipped: false, processed, failed, remaining, lastError };
}

/**
 * Uploads the queue of the session's workspace. Runs never overlap: one asked for while
 * another is going waits for it to end, then runs itself and sees what is left.
 */
export function runUpload(p: Platform = platform(), client: () => ApiClient = apiClient): Promise<UploadRunResult> {
  return oneAtATime('sync-upload-run', () => uploadQueue(p, client()));
}
