// The real local billing service for a test file, started the same way as for the
// end-to-end suites: its own database with demo data on a free loopback port.
import { afterAll, beforeAll } from 'vitest';
import { startService } from '../../../../e2e/lib/service.mjs';

export { demoPassword } from '../../../../e2e/lib/service.mjs';

export interface LocalService {
  baseUrl: string;
  stop(): Promise<void>;
}

export async function startLocalService(environment: Record<string, string> = {}): Promise<LocalService> {
  const service = await startService(environment);
  return { baseUrl: service.apiBaseUrl, stop: () => service.stop() };
}

/**
 * The local service for the tests of one suite: started before the first test and stopped
 * after the last. Its base URL is read once it runs.
 */
export function localServiceForSuite(environment: Record<string, string> = {}): { readonly baseUrl: string } {
  let running: LocalService | null = null;
  beforeAll(async () => {
    running = await startLocalService(environment);
  });
  afterAll(() => running?.stop());
  return {
    get baseUrl() {
      if (!running) throw new Error('the local service starts before the first test of the suite');
      return running.baseUrl;
    },
  };
}
