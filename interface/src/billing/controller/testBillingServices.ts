// The terminal of a billing test: a fresh session in the demo garment workspace, a real SQLite
// database and a recording API client to the suite's local billing service, known online.
import { afterEach, beforeEach, vi } from 'vitest';
import type { Platform } from '../../platform';
import { localServiceForSuite } from '../../platform/testing/localService';
import { createTestPlatform } from '../../platform/testing/testPlatform';
import type { ApiClient } from '../../session/apiClient';
import type { TerminalServices } from '../../session/terminalServices';
import { freshSession, recordingClientFor, signInWithModule, type RecordedCall } from '../../session/testing/serviceSession';
import { probeReachability } from '../../sync/reachability';

export interface BillingTerminal {
  p: Platform;
  client: ApiClient;
  calls: RecordedCall[];
  services(): TerminalServices;
}

/**
 * A fresh session signed in to the demo garment workspace of the service at this address, a
 * real SQLite database for it, and the service known to answer through this client.
 */
export async function enterGarmentWorkspace(baseUrl: string, client: ApiClient) {
  await freshSession();
  const p = createTestPlatform();
  const workspace = await signInWithModule(baseUrl, 'POS_GARMENT');
  await probeReachability(client);
  return { p, workspace };
}

export function garmentTerminalForSuite(): BillingTerminal {
  const service = localServiceForSuite();
  const terminal: BillingTerminal = {
    p: createTestPlatform(),
    client: recordingClientFor('http://127.0.0.1:9/api').client,
    calls: [],
    services: () => ({ platform: terminal.p, client: () => terminal.client }),
  };
  beforeEach(async () => {
    ({ client: terminal.client, calls: terminal.calls } = recordingClientFor(service.baseUrl));
    ({ p: terminal.p } = await enterGarmentWorkspace(service.baseUrl, terminal.client));
  });
  afterEach(() => vi.restoreAllMocks());
  return terminal;
}
