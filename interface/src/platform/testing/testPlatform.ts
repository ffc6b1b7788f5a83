// A whole platform for tests: inside the host, with a real SQLite engine behind the SQL service,
// a clock that stands still and ids that count up, so every run mints the same values.
import type { Platform } from '../types';
import { createSqlStandIn } from './sqlStandIn';

/** 2026-01-01T00:00:00.000Z */
export const TEST_NOW = 1767225600000;

/** Version 4 shaped UUIDs that count up from 1, lower-case with hyphens. */
export function countingUuids(): () => string {
  let issued = 0;
  return () => {
    issued += 1;
    return `00000000-0000-4000-8000-${issued.toString(16).padStart(12, '0')}`;
  };
}

/** Any part may be replaced; the rest are the defaults above, with no HTTP, credentials or storage. */
export function createTestPlatform(overrides: Partial<Platform> = {}): Platform {
  return {
    hasHost: true,
    sql: createSqlStandIn(),
    http: null,
    credentials: null,
    storage: null,
    now: () => TEST_NOW,
    randomUuid: countingUuids(),
    ...overrides,
  };
}
