// One pass over the queued work of the session's workspace: creations first, then drafts and
// sales, one request at a time. A failed sale ends the pass, so sales reach the service in order.
import { platform } from '../platform';
import type { Platform } from '../platform';
import { oneAtATime } from '../cache/oneAtATime';
import type { ApiClient } from '../session/apiClient';
import { apiClient } from '../session/serviceClient';
import { getOrCreateDeviceId, readSession } from '../session/sessionStore';
import { probeReachability } from './reachability';
import { syncEndpointSet } from './syncEndpoints';
import { loadIdMap, selectWaitingEntriesOfWorkspace, setEntryStatus, UPLOAD_BATCH } from './syncQueue';
import { uploadEntry, uploadFailureText, type RunContext } from './uploadOperations';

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

/** From this many failed attempts on an entry counts as failed, though every run still tries it. */
export const RETRY_LIMIT = 5;

async function uploadQueue(p: Platform, client: ApiClient): Promise<UploadRunResult> {
  if (!(await probeReachability(client))) return { skipped: true, reason: 'offline', processed: 0, failed: 0 };
  const { storeId, moduleCode } = readSession();
  if (!storeId || !moduleCode) return { skipped: true, reason: 'no_workspace', processed: 0, failed: 0 };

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
    let afterCompleted;
    try {
      afterCompleted = await uploadEntry(entry, context, client, p);
    } catch (failure) {
      lastError = uploadFailureText(failure);
      const retries = entry.retries + 1;
      await setEntryStatus(entry.id, retries >= RETRY_LIMIT ? 'failed' : 'pending', lastError, retries, p);
      failed += 1;
      // Sales reach the service in the order they were made: after a failed one the rest wait.
      if (entry.opType.startsWith('sale.')) break;
      continue;
    }
    await setEntryStatus(entry.id, 'completed', null, undefined, p);
    processed += 1;
    if (afterCompleted) await afterCompleted();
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
