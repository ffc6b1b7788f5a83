import { platform } from '../platform';
import type { Platform } from '../platform';

/**
 * The terminal's time of writing: UTC ISO-8601 with milliseconds and a trailing Z, always 24
 * characters, so that comparing the texts compares the times (the sync queue orders by it).
 */
export function timeStamp(p: Pick<Platform, 'now'> = platform()): string {
  return new Date(p.now()).toISOString();
}
