// Every call to the billing service goes through here: the request becomes one exchange over
// the host's HTTP service with the session's credentials and workspace attached, the reply a
// uniform response record, and a failure an ApiError. An expired access token is renewed
// once per failed call, through the bare client, before the call gives up.
import type { HttpService } from '../platform';
import { buildUrl, type Params } from './apiUrl';
import { ExchangeFailed, exchange, type RawReply } from './httpExchange';
import type { SessionRecord } from './sessionRules';

export type Method = 'GET' | 'POST' | 'PUT' | 'DELETE';

export interface ApiRequest {
  method?: Method;
  url: string;
  params?: Params;
  /** A record is sent as JSON, text as it is. */
  data?: unknown;
  headers?: Record<string, string>;
  /** Every status succeeds; the caller reads `status` itself. */
  acceptEveryStatus?: boolean;
  signal?: AbortSignal;
  /** Connection time-out in milliseconds. */
  timeout?: number;
  /** Set on the repeat after a renewal; such a request is never renewed again. */
  retried?: boolean;
  /** The workspace the request acts in, in place of the session's at the time it is sent. */
  workspace?: RequestWorkspace;
}

export interface RequestWorkspace {
  storeId: string;
  moduleCode: string;
}

export type RequestOptions = Omit<ApiRequest, 'method' | 'url' | 'data'>;

export interface ApiResponse<T = unknown> {
  data: T;
  status: number;
  statusText: string;
  /** Lower-case names; a repeated header's values joined by ", ". */
  headers: Record<string, string>;
  request: ApiRequest;
}

/**
 * A failed call. `response` is there only when the service answered; `neverSent` marks a
 * failure before the request could reach the service (a connection refused, a URL not allowed).
 */
export class ApiError extends Error {
  readonly request: ApiRequest;
  readonly response?: ApiResponse;
  readonly neverSent: boolean;

  constructor(message: string, request: ApiRequest, response?: ApiResponse, neverSent = false) {
    super(message);
    this.name = 'ApiError';
    this.request = request;
    this.response = response;
    this.neverSent = neverSent;
  }
}

// A gateway's word that the service behind it answered badly (502) or not in time (504): the
// request may have been carried out there.
const gatewayLostTheAnswer = new Set([502, 504]);

/**
 * True when a failed call may all the same have been carried out by the service: the request
 * went out and no answer came back (a time-out, a connection dropped, a reply cut short), or a
 * gateway says the service did not answer it. A refusal the service answered, and a request that
 * never left, are not: nothing was done.
 */
export function outcomeUnknown(failure: unknown): boolean {
  if (!(failure instanceof ApiError)) return false;
  if (failure.response) return gatewayLostTheAnswer.has(failure.response.status);
  return !failure.neverSent;
}

export interface ApiClient {
  get<T = unknown>(url: string, options?: RequestOptions): Promise<ApiResponse<T>>;
  post<T = unknown>(url: string, data?: unknown, options?: RequestOptions): Promise<ApiResponse<T>>;
  put<T = unknown>(url: string, data?: unknown, options?: RequestOptions): Promise<ApiResponse<T>>;
  delete<T = unknown>(url: string, options?: RequestOptions): Promise<ApiResponse<T>>;
  send<T = unknown>(request: ApiRequest): Promise<ApiResponse<T>>;
}

export interface SessionAccess {
  readSession(): SessionRecord;
  storeRenewedTokens(accessToken: string, refreshToken: string): void;
  clearSession(): void;
}

export interface ApiClientSetup {
  baseUrl: string;
  http: () => HttpService | null;
  session: SessionAccess;
  /** A full load of the interface at "/login", after a renewal failed. */
  reloadAtLogin: () => void;
}

export const defaultTimeoutMs = 30000;
const acceptHeader = 'application/json, text/plain, */*';
const networkError = 'Network Error';

function isRecordBody(data: unknown): boolean {
  return data !== null && data !== undefined && typeof data === 'object';
}

function decode(reply: RawReply, request: ApiRequest): ApiResponse {
  const headers: Record<string, string> = {};
  for (const [name, value] of reply.headers) {
    const key = name.toLowerCase();
    headers[key] = key in headers ? `${headers[key]}, ${value}` : value;
  }
  let data: unknown = reply.bodyText;
  if (reply.bodyText !== '') {
    try {
      data = JSON.parse(reply.bodyText);
    } catch {
      data = reply.bodyText;
    }
  }
  return { data, status: reply.status, statusText: reply.statusText, headers, request };
}

/** The transport, base URL handling and decoding shared by the API client and the bare client. */
async function transmit(setup: ApiClientSetup, request: ApiRequest, headers: Record<string, string>): Promise<ApiResponse> {
  const body = request.data === undefined || request.data === null
    ? null
    : isRecordBody(request.data) ? JSON.stringify(request.data) : String(request.data);
  if (request.signal?.aborted) throw new ApiError('Request cancelled', request, undefined, true);
  let reply: RawReply;
  try {
    reply = await exchange(setup.http(), {
      method: (request.method ?? 'GET').toUpperCase(),
      url: buildUrl(setup.baseUrl, request.url, request.params),
      headers: Object.entries(headers),
      body,
      timeout: request.timeout ?? defaultTimeoutMs,
      signal: request.signal,
    });
  } catch (failure) {
    // The host reports transport failures (and cancellations during the exchange) as bare
    // text, which carries no message of its own for the cashier.
    throw new ApiError(networkError, request, undefined, failure instanceof ExchangeFailed && failure.neverSent);
  }
  const response = decode(reply, request);
  if (request.acceptEveryStatus || (response.status >= 200 && response.status <= 299)) return response;
  throw new ApiError(`Request failed with status code ${response.status}`, request, response);
}

function sessionHeaders(request: ApiRequest, session: SessionRecord): Record<string, string> {
  const headers: Record<string, string> = { Accept: acceptHeader };
  if (isRecordBody(request.data)) headers['Content-Type'] = 'application/json';
  Object.assign(headers, request.headers);
  if (session.accessToken) headers.Authorization = `Bearer ${session.accessToken}`;
  const { storeId, moduleCode } = request.workspace ?? session;
  if (storeId) headers['x-active-store-id'] = storeId;
  if (moduleCode) headers['x-active-module-code'] = moduleCode;
  return headers;
}

function tokenFrom(data: unknown, name: 'accessToken' | 'refreshToken'): string {
  if (!data || typeof data !== 'object') return '';
  const value = (data as Record<string, unknown>)[name];
  return typeof value === 'string' ? value : '';
}

/** The bare client: no session headers and no renewal. Only the renewal uses it. */
export function createBareClient(setup: ApiClientSetup): Pick<ApiClient, 'post'> {
  return {
    post: (url, data, options = {}) =>
      transmit(setup, { ...options, method: 'POST', url, data }, {
        Accept: acceptHeader,
        ...(isRecordBody(data) ? { 'Content-Type': 'application/json' } : {}),
        ...options.headers,
      }) as Promise<ApiResponse<never>>,
  };
}

export function createApiClient(setup: ApiClientSetup): ApiClient {
  const bare = createBareClient(setup);
  // The service rotates refresh tokens: a spent one answers 401. Calls that fail together
  // would each post the same refresh token, and every renewal but the first would clear the
  // session. So calls renewing with the same token share the one renewal in flight.
  const renewalsInFlight = new Map<string, Promise<ApiResponse>>();

  function renew(refreshToken: string): Promise<ApiResponse> {
    let renewal = renewalsInFlight.get(refreshToken);
    if (!renewal) {
      renewal = bare.post('/auth/refresh', { refreshToken }).finally(() => renewalsInFlight.delete(refreshToken));
      renewalsInFlight.set(refreshToken, renewal);
    }
    return renewal;
  }

  async function renewAndRepeat(request: ApiRequest, unauthorised: ApiError): Promise<ApiResponse> {
    const stored = setup.session.readSession().refreshToken;
    if (!stored || request.retried) throw unauthorised;
    const repeat: ApiRequest = { ...request, retried: true };
    let renewal: ApiResponse;
    try {
      renewal = await renew(stored);
    } catch {
      setup.session.clearSession();
      setup.reloadAtLogin();
      throw unauthorised;
    }
    const accessToken = tokenFrom(renewal.data, 'accessToken');
    setup.session.storeRenewedTokens(accessToken, tokenFrom(renewal.data, 'refreshToken') || stored);
    repeat.headers = { ...request.headers, Authorization: `Bearer ${accessToken}` };
    return send(repeat);
  }

  async function send<T = unknown>(request: ApiRequest): Promise<ApiResponse<T>> {
    try {
      return (await transmit(setup, request, sessionHeaders(request, setup.session.readSession()))) as ApiResponse<T>;
    } catch (failure) {
      if (failure instanceof ApiError && failure.response?.status === 401) {
        return (await renewAndRepeat(request, failure)) as ApiResponse<T>;
      }
      throw failure;
    }
  }

  return {
    send,
    get: (url, options = {}) => send({ ...options, method: 'GET', url }),
    post: (url, data, options = {}) => send({ ...options, method: 'POST', url, data }),
    put: (url, data, options = {}) => send({ ...options, method: 'PUT', url, data }),
    delete: (url, options = {}) => send({ ...options, method: 'DELETE', url }),
  };
}

/**
 * The client with every request acting in the given workspace, whatever the session holds
 * when it goes out: work started for one store never reaches another after a switch.
 */
export function pinnedToWorkspace(client: ApiClient, workspace: RequestWorkspace): ApiClient {
  const pinned = { storeId: workspace.storeId, moduleCode: workspace.moduleCode };
  return {
    send: (request) => client.send({ ...request, workspace: pinned }),
    get: (url, options = {}) => client.get(url, { ...options, workspace: pinned }),
    post: (url, data, options = {}) => client.post(url, data, { ...options, workspace: pinned }),
    put: (url, data, options = {}) => client.put(url, data, { ...options, workspace: pinned }),
    delete: (url, options = {}) => client.delete(url, { ...options, workspace: pinned }),
  };
}
