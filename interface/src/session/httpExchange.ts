// One HTTP exchange over the host's HTTP service: start, send, read the body to its end
// marker, with cancellation at whichever step the exchange is in. A failure says whether the
// request may have reached the server, so that a caller knows whether it may have been done.
import type { HttpService } from '../platform';

export interface RawRequest {
  method: string;
  url: string;
  headers: [string, string][];
  body: string | null;
  timeout: number;
  signal?: AbortSignal;
}

interface RawHead {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
}

export interface RawReply extends RawHead {
  bodyText: string;
}

/** A reply whose body is kept as bytes (an image, not text). */
export interface RawBytesReply extends RawHead {
  body: Uint8Array;
}

/** Raised when the exchange was cancelled through the caller's signal. */
export class ExchangeCancelled extends Error {
  constructor() {
    super('Request cancelled');
  }
}

/** A failed exchange. `neverSent`: the request cannot have reached the server. */
export class ExchangeFailed extends Error {
  readonly neverSent: boolean;

  constructor(message: string, neverSent: boolean) {
    super(message);
    this.neverSent = neverSent;
  }
}

// A connection refused or a host unknown fails before any byte of the request leaves. The host
// answers Qt's texts ("Connection refused", "Host … not found"), the test stand-in Node's codes.
const refusedBeforeSending = /connection refused|ECONNREFUSED|host .*not found|ENOTFOUND/i;

function textOf(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

const bodyMarker = { more: 0, end: 1 } as const;

export async function exchange(http: HttpService | null, request: RawRequest): Promise<RawReply> {
  const { chunks, ...head } = await exchangeChunks(http, request);
  return { ...head, bodyText: decodeUtf8(chunks) };
}

export async function exchangeBytes(http: HttpService | null, request: RawRequest): Promise<RawBytesReply> {
  const { chunks, ...head } = await exchangeChunks(http, request);
  const body = new Uint8Array(chunks.reduce((size, chunk) => size + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    body.set(chunk, at);
    at += chunk.length;
  }
  return { ...head, body };
}

async function exchangeChunks(http: HttpService | null, request: RawRequest): Promise<RawHead & { chunks: Uint8Array[] }> {
  const { signal } = request;
  if (signal?.aborted) throw new ExchangeCancelled();
  if (!http) throw new ExchangeFailed('The desktop host is not available.', true);

  let requestId: number;
  try {
    requestId = await http.startRequest({
      method: request.method.toUpperCase(),
      url: request.url,
      headers: request.headers,
      body: request.body === null ? null : new TextEncoder().encode(request.body),
      connectTimeout: request.timeout,
    });
  } catch (failure) {
    // Refused before any connection: not allowed, or not a request at all.
    throw new ExchangeFailed(textOf(failure), true);
  }

  let bodyId: number | null = null;
  let answered = false;
  let cancelled = false;
  const onAbort = () => {
    cancelled = true;
    const cancel = bodyId === null ? http.cancelRequest(requestId) : http.cancelBody(bodyId);
    cancel.catch(() => {});
  };
  signal?.addEventListener('abort', onAbort, { once: true });
  try {
    if (signal?.aborted) onAbort();
    const { bodyId: firstBodyId, ...head } = await http.sendRequest(requestId);
    answered = true;
    bodyId = firstBodyId;
    if (cancelled) throw new ExchangeCancelled();
    const chunks: Uint8Array[] = [];
    while (bodyId !== null) {
      const chunk = await http.readBody(bodyId);
      if (cancelled) throw new ExchangeCancelled();
      const marker = chunk[chunk.length - 1];
      if (chunk.length === 1 && marker === bodyMarker.end) break;
      if (marker !== bodyMarker.more) throw new Error('The body of the reply was cut short.');
      chunks.push(chunk.subarray(0, chunk.length - 1));
    }
    return { ...head, chunks };
  } catch (failure) {
    if (cancelled || failure instanceof ExchangeCancelled) throw new ExchangeCancelled();
    const text = textOf(failure);
    // Once the head is in, the server has answered: the request reached it.
    throw new ExchangeFailed(text, !answered && refusedBeforeSending.test(text));
  } finally {
    signal?.removeEventListener('abort', onAbort);
  }
}

function decodeUtf8(chunks: Uint8Array[]): string {
  const decoder = new TextDecoder('utf-8');
  let text = '';
  for (const chunk of chunks) text += decoder.decode(chunk, { stream: true });
  return text + decoder.decode();
}
