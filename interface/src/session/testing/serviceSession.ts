// A session store and API client for tests that talk to a billing service over real HTTP.
import { platformWithoutHost, type HttpService } from '../../platform';
import { createMemoryCredentials } from '../../platform/testing/memoryCredentials';
import { demoPassword } from '../../platform/testing/localService';
import { createMemoryStorage } from '../../platform/testing/memoryStorage';
import { createNodeHttpService } from '../../platform/testing/nodeHttpService';
import { createApiClient, type ApiClient, type ApiClientSetup } from '../apiClient';
import { clearSession, getOrCreateDeviceId, readSession, restoreSession, storeRenewedTokens, storeSignIn, storeWorkspace } from '../sessionStore';

/** A session store over in-memory credentials and storage, as at the start of a run. */
export async function freshSession(): Promise<void> {
  const values = new Map<string, string>();
  const area = {
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, value: string) => void values.set(key, value),
    removeItem: (key: string) => void values.delete(key),
  };
  await restoreSession({ ...platformWithoutHost(), hasHost: true, credentials: createMemoryCredentials(), storage: createMemoryStorage() }, area);
}

/** An API client over real HTTP with the session store; reloads at "/login" are recorded. */
export function clientFor<H extends HttpService = ReturnType<typeof createNodeHttpService>>(
  baseUrl: string, http: H = createNodeHttpService() as unknown as H,
) {
  const reloads: string[] = [];
  const setup: ApiClientSetup = {
    baseUrl,
    http: () => http,
    session: { readSession, storeRenewedTokens, clearSession },
    reloadAtLogin: () => reloads.push('/login'),
  };
  return { client: createApiClient(setup), reloads, http };
}

export const demoCashier = 'cashier@demo.tavorin.test';

/** Tokens of a fresh sign-in of a demo account (taking over any desktop session it had). */
export async function demoTokens(baseUrl: string, email = demoCashier): Promise<{ accessToken: string; refreshToken: string }> {
  const { client } = clientFor(baseUrl);
  const reply = await client.post<{ accessToken: string; refreshToken: string }>('/auth/login', {
    email, password: demoPassword, deviceId: crypto.randomUUID(), deviceType: 'DESKTOP_TERMINAL', forceLogin: true,
  }, { acceptEveryStatus: true });
  if (reply.status !== 200) throw new Error(`demo sign-in answered ${reply.status}`);
  return reply.data;
}

/** Signs a demo account in and enters the first module of its first store, as the cashier would. */
export async function signInWithWorkspace(baseUrl: string, email = demoCashier): Promise<{ storeId: string; moduleCode: string }> {
  const tokens = await demoTokens(baseUrl, email);
  storeSignIn(tokens.accessToken, tokens.refreshToken, 'org_user', null);
  const { client } = clientFor(baseUrl);
  const reply = await client.get<{ stores: { id: string | number; name: string; unlockedModules: string[] }[] }>('/workspaces/mine');
  const [store] = reply.data.stores;
  storeWorkspace(String(store.id), store.name, store.unlockedModules[0]);
  return { storeId: String(store.id), moduleCode: store.unlockedModules[0] };
}

/** Signs a demo account in and enters the given module in the first of its stores that has it unlocked. */
export async function signInWithModule(baseUrl: string, moduleCode: string, email = demoCashier): Promise<{ storeId: string; moduleCode: string }> {
  const tokens = await demoTokens(baseUrl, email);
  storeSignIn(tokens.accessToken, tokens.refreshToken, 'org_user', null);
  const { client } = clientFor(baseUrl);
  const reply = await client.get<{ stores: { id: string | number; name: string; unlockedModules: string[] }[] }>('/workspaces/mine');
  const store = reply.data.stores.find((candidate) => candidate.unlockedModules.includes(moduleCode));
  if (!store) throw new Error(`no store of ${email} has ${moduleCode} unlocked`);
  storeWorkspace(String(store.id), store.name, moduleCode);
  return { storeId: String(store.id), moduleCode };
}

/**
 * Invoice numbers of a range the service allocated for the session's store, handed out one by one
 * as a terminal's pool does: the service takes no sale under a number it never gave out.
 */
export async function allocatedNumbers(baseUrl: string, count = 100): Promise<() => string> {
  const { client } = clientFor(baseUrl);
  // Uploads take only numbers handed out to the uploading device.
  const deviceId = getOrCreateDeviceId();
  const reply = await client.post<{ data: { prefix: string; rangeStart: number; rangeEnd: number } }>(
    '/desktop/allocate-numbers', { deviceId, count }, { headers: { 'x-desktop-device-id': deviceId } });
  const { prefix, rangeStart, rangeEnd } = reply.data.data;
  let next = rangeStart;
  return () => {
    if (next > rangeEnd) throw new Error('the allocated test range is used up');
    return `${prefix}${next++}`;
  };
}

export interface RecordedCall {
  method: string;
  url: string;
  body?: unknown;
}

/** The API client of `clientFor`, with every call it makes written down before it goes out. */
export function recordingClientFor(baseUrl: string, http: HttpService = createNodeHttpService()): { client: ApiClient; calls: RecordedCall[] } {
  const { client } = clientFor(baseUrl, http);
  const calls: RecordedCall[] = [];
  const note = (method: string, url: string, body?: unknown) => void calls.push(body === undefined ? { method, url } : { method, url, body });
  return {
    calls,
    client: {
      get: (url, options) => (note('GET', url), client.get(url, options)),
      post: (url, data, options) => (note('POST', url, data), client.post(url, data, options)),
      put: (url, data, options) => (note('PUT', url, data), client.put(url, data, options)),
      delete: (url, options) => (note('DELETE', url), client.delete(url, options)),
      send: (request) => (note(request.method ?? 'GET', request.url, request.data), client.send(request)),
    },
  };
}
