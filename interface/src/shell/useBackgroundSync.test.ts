import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { captureWarnings } from '../platform/testing/consoleWarnings';
import { localServiceForSuite } from '../platform/testing/localService';
import { createSqlStandIn } from '../platform/testing/sqlStandIn';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { cacheCounts } from '../cache/catalogue';
import { clientFor, freshSession, signInWithWorkspace } from '../session/testing/serviceSession';
import { backgroundSync } from './useBackgroundSync';

// The first entry downloads a whole demo store, which takes seconds here.
describe('background sync on entering a workspace', { timeout: 60000 }, () => {
  const service = localServiceForSuite();
  let warnings: unknown[][];
  beforeEach(async () => {
    await freshSession();
    warnings = captureWarnings();
  });
  afterEach(() => vi.restoreAllMocks());

  it('downloads the workspace when the service answers, and does nothing when it does not', async () => {
    const { storeId, moduleCode } = await signInWithWorkspace(service.baseUrl);
    const p = createTestPlatform();
    await backgroundSync(p, () => clientFor('https://billing.example.in/api').client);
    expect((await cacheCounts(storeId, moduleCode, p)).productCount).toBe(0);

    await backgroundSync(p, () => clientFor(service.baseUrl).client);
    expect((await cacheCounts(storeId, moduleCode, p)).productCount).toBeGreaterThan(0);
    expect(warnings).toEqual([]);
  });

  it('only logs a failure', async () => {
    await signInWithWorkspace(service.baseUrl);
    const sql = createSqlStandIn();
    sql.open = () => Promise.reject(new Error('disk I/O error'));
    await backgroundSync(createTestPlatform({ sql }), () => clientFor(service.baseUrl).client);
    expect(warnings).toEqual([['Background delta sync failed:', 'disk I/O error']]);
  });
});
