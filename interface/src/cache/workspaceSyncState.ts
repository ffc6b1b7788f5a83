// When each workspace (store + module) was last fully downloaded and last synced, and whether
// its next download must be a full one. A workspace with no state was never fully downloaded.
import { platform } from '../platform';
import type { Platform } from '../platform';
import { openDatabase } from './localDatabase';
import { noteCatalogueCurrent } from './catalogueFreshness';

export interface WorkspaceSyncState {
  lastBootstrapAt: string;
  lastSyncAt: string;
  needsFullDownload: boolean;
}

const NEVER: WorkspaceSyncState = { lastBootstrapAt: '', lastSyncAt: '', needsFullDownload: true };

export async function workspaceSyncState(orgId: string, moduleCode: string, p: Platform = platform()): Promise<WorkspaceSyncState> {
  const db = await openDatabase(p);
  if (!db || !orgId || !moduleCode) return NEVER;
  const [row] = await db.select(
    'SELECT last_bootstrap_at, last_sync_at, needs_full_download FROM workspace_sync_state WHERE org_id = ? AND module_code = ?',
    [orgId, moduleCode],
  );
  if (!row) return NEVER;
  return {
    lastBootstrapAt: String(row.last_bootstrap_at ?? ''),
    lastSyncAt: String(row.last_sync_at ?? ''),
    needsFullDownload: Number(row.needs_full_download) !== 0 || !row.last_bootstrap_at,
  };
}

/** The time a delta should start from; empty when the workspace needs a full download. */
export async function deltaStart(orgId: string, moduleCode: string, p: Platform = platform()): Promise<string> {
  const state = await workspaceSyncState(orgId, moduleCode, p);
  return state.needsFullDownload ? '' : state.lastSyncAt || state.lastBootstrapAt;
}

/**
 * Marks the workspace as needing a full download until one completes: a download that stops
 * part-way leaves the previous catalogue in place and the next sync starts over.
 */
export async function markFullDownloadStarted(orgId: string, moduleCode: string, p: Platform = platform()): Promise<void> {
  const db = await openDatabase(p);
  if (!db) return;
  await db.execute(
    `INSERT INTO workspace_sync_state (org_id, module_code, needs_full_download) VALUES (?, ?, 1)
     ON CONFLICT (org_id, module_code) DO UPDATE SET needs_full_download = 1`,
    [orgId, moduleCode],
  );
}

export async function markFullDownloadComplete(orgId: string, moduleCode: string, time: string, p: Platform = platform()): Promise<void> {
  const db = await openDatabase(p);
  if (!db) return;
  await db.execute(
    `INSERT INTO workspace_sync_state (org_id, module_code, last_bootstrap_at, last_sync_at, needs_full_download) VALUES (?, ?, ?, ?, 0)
     ON CONFLICT (org_id, module_code) DO UPDATE SET last_bootstrap_at = excluded.last_bootstrap_at,
       last_sync_at = excluded.last_sync_at, needs_full_download = 0`,
    [orgId, moduleCode, time, time],
  );
  noteCatalogueCurrent(orgId, moduleCode, p);
}

/** A delta only moves a workspace that has a state already; others still need their full download. */
export async function markDeltaApplied(orgId: string, moduleCode: string, time: string, p: Platform = platform()): Promise<void> {
  const db = await openDatabase(p);
  if (!db) return;
  await db.execute('UPDATE workspace_sync_state SET last_sync_at = ? WHERE org_id = ? AND module_code = ?', [time, orgId, moduleCode]);
  noteCatalogueCurrent(orgId, moduleCode, p);
}
