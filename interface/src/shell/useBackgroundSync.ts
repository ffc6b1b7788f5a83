// Entering a workspace uploads what waits and brings the catalogue up to date, in the
// background: billing goes on with whatever the cache holds while it runs or if it fails.
import { useEffect } from 'react';
import { platform } from '../platform';
import type { Platform } from '../platform';
import type { ApiClient } from '../session/apiClient';
import { failureMessage } from '../session/failureMessage';
import { apiClient } from '../session/serviceClient';
import { probeReachability } from '../session/reachability';
import { sync } from '../sync/syncEntryPoints';

export async function backgroundSync(p: Platform = platform(), client: () => ApiClient = apiClient): Promise<void> {
  try {
    if (!(await probeReachability(client()))) return;
    await sync(p, client);
  } catch (failure) {
    console.warn('Background delta sync failed:', failureMessage(failure));
  }
}

/** Runs once for each workspace the frame is shown with. */
export function useBackgroundSync(storeId: string, moduleCode: string): void {
  useEffect(() => {
    if (storeId && moduleCode) void backgroundSync();
  }, [storeId, moduleCode]);
}
