// The three ways a sync starts: sync (upload, then the delta or a first full download), upload
// only, and full download (only once nothing waits for upload, so that a fresh catalogue never
// hides bills the service has not seen). Each says so when the service cannot be reached.
import { platform } from '../platform';
import type { Platform } from '../platform';
import type { ApiClient } from '../session/apiClient';
import { apiClient } from '../session/serviceClient';
import { deltaSync, fullBootstrap, type DeltaResult, type FullBootstrapResult } from './catalogueDownload';
import { probeReachability } from '../session/reachability';
import { readSession } from '../session/sessionStore';
import { entriesNeedingAttention, selectWaitingEntriesOfWorkspace, type QueueOperation } from './syncQueue';
import { runUpload, type UploadRunResult } from './uploadRun';

export type SyncEntryResult =
  | { skipped: true; reason: 'offline' }
  | {
    skipped?: false; queue: UploadRunResult; sync?: DeltaResult | FullBootstrapResult | null; blocked?: true;
    /** The workspace's entries still in the queue that held a full download back. */
    blockedBy?: QueueOperation[];
  };

const offline = { skipped: true, reason: 'offline' } as const;

/** The workspace's entries that still wait or need attention, oldest first. */
async function entriesLeft(p: Platform): Promise<QueueOperation[]> {
  const { storeId, moduleCode } = readSession();
  return [
    ...(await entriesNeedingAttention(storeId, moduleCode, p)),
    ...(await selectWaitingEntriesOfWorkspace(storeId, moduleCode, undefined, p)),
  ];
}

export async function sync(p: Platform = platform(), client: () => ApiClient = apiClient): Promise<SyncEntryResult> {
  if (!(await probeReachability(client()))) return offline;
  const queue = await runUpload(p, client);
  // The download runs even when entries failed to upload; a workspace never fully downloaded
  // (or whose last full download stopped part-way) gets a full one.
  const downloaded = await deltaSync(p, client);
  return { queue, sync: downloaded };
}

export async function uploadOnly(p: Platform = platform(), client: () => ApiClient = apiClient): Promise<SyncEntryResult> {
  if (!(await probeReachability(client()))) return offline;
  return { queue: await runUpload(p, client) };
}

export async function fullDownload(p: Platform = platform(), client: () => ApiClient = apiClient): Promise<SyncEntryResult> {
  if (!(await probeReachability(client()))) return offline;
  const queue = await runUpload(p, client);
  const left = await entriesLeft(p);
  if (queue.failed > 0 || left.length > 0) return { queue, sync: null, blocked: true, blockedBy: left };
  return { queue, sync: await fullBootstrap(undefined, p, client) };
}
