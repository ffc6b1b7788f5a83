// What the terminal knows of its sync state: the cache counts of the workspace, whether the
// service answers, and what the service knows of this device. It reports what it has and
// never fails because of the network.
import { platform } from '../platform';
import type { Platform } from '../platform';
import { cacheCounts, type CacheCounts } from '../cache/catalogue';
import type { ApiClient } from '../session/apiClient';
import { apiClient } from '../session/serviceClient';
import { endpoints } from '../session/serviceEndpoints';
import { answerData, deviceContext, deviceRequest, hasWorkspace } from './deviceContext';
import { probeReachability } from '../session/reachability';

export interface SyncStatus extends CacheCounts {
  mode: 'online' | 'offline';
  /** The service's count of invoice numbers left for this device; null when unknown. */
  poolRemaining: number | null;
  remote?: Record<string, unknown>;
}

function remainingOf(remote: Record<string, unknown>): number | null {
  const pool = remote.invoicePool as { remaining?: unknown } | null | undefined;
  return typeof pool?.remaining === 'number' ? pool.remaining : null;
}

export async function syncStatus(p: Platform = platform(), client: () => ApiClient = apiClient): Promise<SyncStatus> {
  const context = deviceContext();
  const counts = await cacheCounts(context.orgId, context.moduleCode, p);
  if (!(await probeReachability(client()))) return { ...counts, mode: 'offline', poolRemaining: null };
  if (!hasWorkspace(context)) return { ...counts, mode: 'online', poolRemaining: null };
  try {
    const response = await client().get(endpoints.syncStatus, deviceRequest(context, { params: { deviceId: context.deviceId } }));
    const remote = answerData(response.data);
    return { ...counts, mode: 'online', remote, poolRemaining: remainingOf(remote) };
  } catch {
    return { ...counts, mode: 'online', poolRemaining: null };
  }
}
