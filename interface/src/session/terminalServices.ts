// The database and billing service a screen works with: the terminal's own, unless a test
// hands in a real SQLite engine and an API client pointed at a local service.
import type { Platform } from '../platform';
import type { ApiClient } from './apiClient';

export interface TerminalServices {
  platform: Platform;
  client: () => ApiClient;
}
