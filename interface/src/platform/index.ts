// The one place the rest of the interface gets its platform from. Inside the desktop host
// this is the bridge-backed platform, installed at start; elsewhere (a plain browser, unit
// tests) it is a platform without host services, unless a test installs its own.
import { connectBridge, hostSettingsFromPage } from './bridge';
import { hostPlatform } from './hostPlatform';
import type { Platform } from './types';

export type * from './types';

function randomUuid(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/** A platform with no host: no database, no HTTP service, no credential store. */
export function platformWithoutHost(): Platform {
  return {
    hasHost: false,
    sql: null,
    http: null,
    credentials: null,
    storage: null,
    now: () => Date.now(),
    randomUuid,
  };
}

let current: Platform = platformWithoutHost();

export function platform(): Platform {
  return current;
}

/** Installs the platform for the rest of the run (start-up, or a test's stand-in). */
export function installPlatform(next: Platform): void {
  current = next;
}

/** The API base URL: the host's setting inside the desktop host, else the local billing service. */
export function apiBaseUrl(): string {
  return hostSettingsFromPage()?.apiBaseUrl ?? 'http://127.0.0.1:8787/api';
}

/**
 * Connects to the desktop host when there is one and installs its platform. Runs once at
 * start, before anything reads the session or the database.
 */
export async function startPlatform(): Promise<Platform> {
  const invoke = await connectBridge();
  if (invoke) installPlatform(hostPlatform(invoke, platformWithoutHost()));
  return current;
}
