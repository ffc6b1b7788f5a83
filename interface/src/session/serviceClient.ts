// The API client of this run: created once, on first use, with the host's API base URL and
// HTTP service and the session store.
import { apiBaseUrl, platform } from '../platform';
import { createApiClient, type ApiClient } from './apiClient';
import { clearSession, readSession, sessionWritesSettled, storeRenewedTokens } from './sessionStore';

let shared: ApiClient | null = null;

export function apiClient(): ApiClient {
  shared ??= createApiClient({
    baseUrl: apiBaseUrl(),
    http: () => platform().http,
    session: { readSession, storeRenewedTokens, clearSession },
    // The sign-out has reached the host before the page goes away.
    reloadAtLogin: () => void sessionWritesSettled().then(() => window.location.assign('/login')),
  });
  return shared;
}
