// Whether the billing service answers. The flag is what quick decisions read (searches, invoice
// numbers, saving a sale); the probe asks the service and is what the sync runs rely on.
import type { ApiClient, ApiResponse } from './apiClient';
import { apiClient } from './serviceClient';
import { endpoints } from './serviceEndpoints';

export const PROBE_ABORT_MS = 4000;

// True at start: a terminal that has not yet found the service out of reach tries it first.
let lastKnown = true;
let probeInFlight: Promise<boolean> | null = null;
const regainedListeners = new Set<() => void>();

export function lastKnownReachability(): boolean {
  return lastKnown;
}

/** The window reported that the network went away. */
export function markOffline(): void {
  lastKnown = false;
}

function answerMeansReachable(response: ApiResponse): boolean {
  const { status } = response;
  if (status === 200 || status === 401 || status === 403) return true;
  if (status === 0 || status === 502 || status === 503 || status === 504) return false;
  // Anything else counts only when it is plainly the billing service speaking: a gateway or
  // captive portal in between answers with pages of its own.
  const body = response.data;
  return (response.headers['content-type'] ?? '').includes('application/json')
    && typeof body === 'object' && body !== null && !Array.isArray(body)
    && typeof (body as Record<string, unknown>).success === 'boolean';
}

async function probe(client: ApiClient, abortAfterMs: number): Promise<boolean> {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), abortAfterMs);
  let reachable: boolean;
  try {
    const response = await client.get(endpoints.myWorkspaces, {
      headers: { 'Cache-Control': 'no-cache, no-store' },
      acceptEveryStatus: true,
      signal: abort.signal,
    });
    reachable = answerMeansReachable(response);
  } catch {
    reachable = false;
  } finally {
    clearTimeout(timer);
  }
  const regained = reachable && !lastKnown;
  lastKnown = reachable;
  // The shop's line can come back while the network card never went down: no window event
  // says so, only a probe that answers after one that did not.
  if (regained) for (const listener of [...regainedListeners]) listener();
  return reachable;
}

/** Calls `listener` whenever a probe finds the service answering after it was out of reach. */
export function onReachabilityRegained(listener: () => void): () => void {
  regainedListeners.add(listener);
  return () => regainedListeners.delete(listener);
}

/** Asks the service whether it answers. Callers during a probe share its answer. */
export function probeReachability(client: ApiClient = apiClient(), abortAfterMs = PROBE_ABORT_MS): Promise<boolean> {
  probeInFlight ??= probe(client, abortAfterMs).finally(() => {
    probeInFlight = null;
  });
  return probeInFlight;
}
