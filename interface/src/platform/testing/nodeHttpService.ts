// The host's HTTP service for tests that run in Node: real HTTP over node:http to loopback
// addresses, with the host's four steps, body markers, allow-list and statuses without body.
import http from 'node:http';
import type { HttpRequestDescription, HttpResponseHead, HttpService } from '../types';

const statusesWithoutBody = new Set([101, 103, 204, 205, 304]);

interface Exchange {
  head: Promise<HttpResponseHead>;
  request: http.ClientRequest;
  response?: http.IncomingMessage;
  chunks: Buffer[];
  ended: boolean;
  failure?: Error;
  wake?: () => void;
}

/** Plain HTTP to localhost and 127.0.0.1 only, as the host allows in development. */
function allowed(url: URL): boolean {
  return url.protocol === 'http:' && (url.hostname === 'localhost' || url.hostname === '127.0.0.1');
}

export function createNodeHttpService(): HttpService & { startedConnections(): number } {
  const exchanges = new Map<number, Exchange>();
  let nextId = 1;
  let connections = 0;

  return {
    startedConnections: () => connections,
    async startRequest(description: HttpRequestDescription) {
      const url = new URL(description.url);
      if (!allowed(url)) throw new Error('URL not allowed by the HTTP allow-list');
      connections += 1;
      const id = nextId++;
      const exchange = { chunks: [], ended: false } as unknown as Exchange;
      exchange.head = new Promise<HttpResponseHead>((resolve, reject) => {
        // A fresh connection for each request: Node keeps idle connections open by default, and a
        // reused one the service has just closed fails with "socket hang up" on a loaded machine.
        const request = http.request(url, { method: description.method, headers: Object.fromEntries(description.headers), agent: false });
        exchange.request = request;
        const timer = setTimeout(() => request.destroy(new Error('connection timed out')), description.connectTimeout ?? 30000);
        request.on('response', (response) => {
          clearTimeout(timer);
          exchange.response = response;
          const noBody = statusesWithoutBody.has(response.statusCode ?? 0);
          response.on('data', (chunk: Buffer) => {
            exchange.chunks.push(chunk);
            exchange.wake?.();
          });
          response.on('end', () => {
            exchange.ended = true;
            exchange.wake?.();
          });
          response.on('error', (error) => {
            exchange.failure = error;
            exchange.wake?.();
          });
          const headers: [string, string][] = [];
          for (let i = 0; i < response.rawHeaders.length; i += 2) headers.push([response.rawHeaders[i], response.rawHeaders[i + 1]]);
          resolve({
            status: response.statusCode ?? 0,
            statusText: response.statusMessage ?? '',
            url: description.url,
            headers,
            bodyId: noBody ? null : id,
          });
        });
        request.on('error', (error) => {
          clearTimeout(timer);
          exchange.failure = error;
          exchange.wake?.();
          reject(error);
        });
        request.end(description.body ? Buffer.from(description.body) : undefined);
      });
      exchange.head.catch(() => {});
      exchanges.set(id, exchange);
      return id;
    },
    async sendRequest(requestId) {
      const exchange = exchanges.get(requestId);
      if (!exchange) throw new Error('unknown request');
      return exchange.head;
    },
    async readBody(bodyId) {
      const exchange = exchanges.get(bodyId);
      if (!exchange?.response) throw new Error('unknown body');
      for (;;) {
        if (exchange.chunks.length > 0) {
          const chunk = exchange.chunks.shift()!;
          const marked = new Uint8Array(chunk.length + 1);
          marked.set(chunk, 0);
          marked[chunk.length] = 0;
          return marked;
        }
        if (exchange.failure) throw exchange.failure;
        if (exchange.ended) {
          exchanges.delete(bodyId);
          return Uint8Array.of(1);
        }
        await new Promise<void>((resolve) => {
          exchange.wake = resolve;
        });
      }
    },
    async cancelRequest(requestId) {
      exchanges.get(requestId)?.request.destroy(new Error('request cancelled'));
    },
    async cancelBody(bodyId) {
      const exchange = exchanges.get(bodyId);
      exchange?.response?.destroy(new Error('body cancelled'));
      exchanges.delete(bodyId);
    },
  };
}
