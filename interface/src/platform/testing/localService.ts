// The real local billing service for a test file, started the same way as for the
// end-to-end suites: its own database with demo data on a free loopback port.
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
