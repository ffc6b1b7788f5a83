// Whether a workspace's cached catalogue is recent enough for a scan to bill from it before the
// service confirms. Kept in memory on the terminal's own clock (the service's times may run
// ahead or behind it): a restart forgets it, and the sync that runs as the billing page opens
// notes it again.
import type { Platform } from '../platform';

/** How long after a download the cached prices are trusted for a scan's first answer. */
export const CATALOGUE_FRESH_MS = 5 * 60 * 1000;

const downloadedAt = new Map<string, number>();
const keyOf = (orgId: string, moduleCode: string) => `${orgId}\u0000${moduleCode}`;

/** The workspace's catalogue was brought up to date with the service just now. */
export function noteCatalogueCurrent(orgId: string, moduleCode: string, p: Platform): void {
  downloadedAt.set(keyOf(orgId, moduleCode), p.now());
}

/** The terminal brought this catalogue up to date within the last few minutes (a clock set back counts as not). */
export function isCatalogueFresh(orgId: string, moduleCode: string, p: Platform): boolean {
  const at = downloadedAt.get(keyOf(orgId, moduleCode));
  if (at === undefined) return false;
  const age = p.now() - at;
  return age >= 0 && age <= CATALOGUE_FRESH_MS;
}

/** For tests: every workspace as never downloaded on this run. */
export function forgetCatalogueFreshness(): void {
  downloadedAt.clear();
}
