import { platform } from '../platform';
import type { Platform } from '../platform';
import { readJsonObject } from './jsonObject';
import { openDatabase } from './localDatabase';

function namesWorkspace(payloadText: unknown, orgId: string, moduleCode: string): boolean {
  const payload = readJsonObject(payloadText);
  return payload !== null && payload.orgId === orgId && payload.moduleCode === moduleCode;
}

/**
 * Queue entries still waiting for upload in one workspace. Failed entries are not waiting,
 * and a payload that cannot be read cannot name a workspace, so neither is counted.
 */
export async function pendingCount(orgId: string, moduleCode: string, p: Platform = platform()): Promise<number> {
  if (!orgId || !moduleCode) return 0;
  const db = await openDatabase(p);
  if (!db) return 0;
  const rows = await db.select("SELECT payload FROM sync_queue WHERE status = 'pending'");
  return rows.filter((row) => namesWorkspace(row.payload, orgId, moduleCode)).length;
}
