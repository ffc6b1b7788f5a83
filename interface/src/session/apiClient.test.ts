import http from 'node:http';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startLoopbackServer, type LoopbackServer } from '../platform/testing/loopbackServer';
import { localServiceForSuite } from '../platform/testing/localService';
import { ApiError, outcomeUnknown } from './apiClient';
import { buildUrl } from './apiUrl';
import { readSession, storeSignIn, storeWorkspace } from './sessionStore';
import { clientFor, demoTokens, freshSession } from './testing/serviceSession';

describe('buildUrl', () => {
  const base = 'http://127.0.0.1:8787/api/';
  it.each([
    ['auth/login', undefined, 'http://127.0.0.1:8787/api/auth/login'],
    ['/auth/login', undefined, 'http://127.0.0.1:8787/api/auth/login'],
    ['//auth/login', undefined, 'http://127.0.0.1:8787/api/auth/login'],
    ['HTTPS://billing.example.in/x', undefined, 'HTTPS://billing.example.in/x'],
    ['/s', { a: [1, 2] }, 'http://127.0.0.1:8787/api/s?a=1&a=2'],
    ['/s', { a: [1, null, 3], b: null, c: undefined }, 'http://127.0.0.1:8787/api/s?a=1&a=3'],
    ['/s', { query: 'blue kurta & co' }, 'http://127.0.0.1:8787/api/s?query=blue+kurta+%26+co'],
    ['/s?x=1', { y: true }, 'http://127.0.0.1:8787/api/s?x=1&y=true'],
  ])('%s with %j', (url, params, expected) => {
    expect(buildUrl(base, url, params)).toBe(expected);
  });
});

describe('API client against the local billing service', () => {
  const service = localServiceForSuite();
  beforeEach(freshSession);

  it('sends the bearer token and answers the decoded reply', async () => {
    const tokens = await demoTokens(service.baseUrl);
    storeSignIn(tokens.accessToken, tokens.refreshToken, 'org_user', null);
    const { client } = clientFor(service.baseUrl);
    const reply = await client.get<{ stores: { id: string; unlockedModules: string[] }[] }>('workspaces/mine');
    expect(reply.status).toBe(200);
    expect(reply.headers['content-type']).toMatch(/application\/json/);
    expect(reply.data.stores.length).toBeGreaterThan(1);
  });

  it('renews an expired token once, keeps the workspace and repeats the call', async () => {
    const tokens = await demoTokens(service.baseUrl);
    storeSignIn('no-longer-valid', tokens.refreshToken, 'org_user', null);
    storeWorkspace('store-1', 'Mehta Fashion House', 'POS_GARMENT');
    const { client, reloads } = clientFor(service.baseUrl);

    const reply = await client.get('/workspaces/mine');
    expect(reply.status).toBe(200);
    const session = readSession();
    expect(session.accessToken).not.toBe('no-longer-valid');
    expect(session.refreshToken).not.toBe(tokens.refreshToken); // rotated
    expect([session.storeId, session.storeName, session.moduleCode]).toEqual(['store-1', 'Mehta Fashion House', 'POS_GARMENT']);
    expect(reloads).toEqual([]);
  });

  it('renews once for calls that fail together, so a rotated refresh token does not sign the cashier out', async () => {
    const tokens = await demoTokens(service.baseUrl);
    storeSignIn('no-longer-valid', tokens.refreshToken, 'org_user', null);
    const { client, reloads } = clientFor(service.baseUrl);
    const replies = await Promise.all([client.get('/workspaces/mine'), client.get('/workspaces/mine'), client.get('/workspaces/mine')]);
    expect(replies.map((reply) => reply.status)).toEqual([200, 200, 200]);
    expect(readSession().accessToken).not.toBe('');
    expect(reloads).toEqual([]);
  });

  it('clears the session and reloads at /login when the renewal itself is refused', async () => {
    storeSignIn('no-longer-valid', 'spent-refresh-token', 'org_user', null);
    storeWorkspace('store-1', 'Mehta Fashion House', 'POS_GARMENT');
    const { client, reloads } = clientFor(service.baseUrl);

    const failure = await client.get('/workspaces/mine').catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ApiError);
    expect((failure as ApiError).response?.status).toBe(401);
    expect((failure as ApiError).message).toBe('Request failed with status code 401');
    expect(readSession().accessToken).toBe('');
    expect(readSession().storeId).toBe('');
    expect(reloads).toEqual(['/login']);
  });

  it('does not renew without a refresh token, nor a call that accepts every status', async () => {
    storeSignIn('no-longer-valid', '', 'org_user', null);
    const { client, reloads } = clientFor(service.baseUrl);
    await expect(client.get('/workspaces/mine')).rejects.toMatchObject({ response: { status: 401 } });
    const accepted = await client.get('/workspaces/mine', { acceptEveryStatus: true });
    expect(accepted.status).toBe(401);
    expect(readSession().accessToken).toBe('no-longer-valid');
    expect(reloads).toEqual([]);
  });

  it('fails with "Network Error" and no response outside the allow-list, without connecting', async () => {
    const { client, http } = clientFor('https://billing.example.in/api');
    const failure = (await client.get('/workspaces/mine').catch((error: unknown) => error)) as ApiError;
    expect(failure.message).toBe('Network Error');
    expect(failure.response).toBeUndefined();
    expect(http.startedConnections()).toBe(0);
  });
});

describe('API client on replies the billing service does not give on demand', () => {
  let server: LoopbackServer;
  let baseUrl: string;
  const seen: http.IncomingHttpHeaders[] = [];
  beforeAll(async () => {
    server = await startLoopbackServer((request, response) => {
      seen.push(request.headers);
      const path = request.url ?? '';
      if (path.startsWith('/api/empty')) {
        response.writeHead(204).end();
      } else if (path.startsWith('/api/broken')) {
        response.writeHead(500, { 'Content-Type': 'text/plain' }).end('upstream exploded');
      } else if (path.startsWith('/api/repeated')) {
        response.writeHead(200, [['Set-Thing', 'a'], ['Set-Thing', 'b'], ['Content-Type', 'application/json']]).end('{not json');
      } else if (path.startsWith('/api/cut')) {
        response.writeHead(200, { 'Content-Length': '100' });
        response.write('partial');
        setTimeout(() => response.socket?.destroy(), 20);
      } else if (path.startsWith('/api/slow')) {
        response.writeHead(200, { 'Content-Length': '100' });
        response.write('partial');
      } else if (path.startsWith('/api/dropped')) {
        request.resume().on('end', () => response.socket?.destroy());
      } else if (path.startsWith('/api/hang')) {
        request.resume();
      } else if (path.startsWith('/api/status/')) {
        response.writeHead(Number(path.slice('/api/status/'.length)), { 'Content-Type': 'application/json' })
          .end('{"success":false,"message":"No."}');
      } else {
        response.writeHead(200, { 'Content-Type': 'application/json' }).end('{"ok":true}');
      }
    });
    baseUrl = server.baseUrl;
  });
  afterAll(() => server.stop());
  beforeEach(freshSession);

  it('decodes 204 as empty text, 500 text as an error with that text, repeated headers joined', async () => {
    const { client } = clientFor(baseUrl);
    const empty = await client.delete('/empty');
    expect([empty.status, empty.data]).toEqual([204, '']);

    const failure = (await client.get('/broken').catch((error: unknown) => error)) as ApiError;
    expect(failure.message).toBe('Request failed with status code 500');
    expect(failure.response?.data).toBe('upstream exploded');

    const repeated = await client.get('/repeated');
    expect(repeated.headers['set-thing']).toBe('a, b');
    expect(repeated.data).toBe('{not json');
  });

  it('sends the session headers read afresh on every call, and JSON bodies with their type', async () => {
    storeSignIn('token-1', 'refresh-1', 'org_admin', null);
    const { client } = clientFor(baseUrl);
    seen.length = 0;
    await client.get('/echo');
    storeWorkspace('store-9', 'Apna Bazaar', 'POS_ALL_IN_ONE');
    await client.post('/echo', { a: 1 }, { headers: { 'x-desktop-device-id': 'device-1' } });
    await client.post('/echo', 'plain text');

    expect(seen[0]).toMatchObject({ accept: 'application/json, text/plain, */*', authorization: 'Bearer token-1' });
    expect(seen[0]['x-active-store-id']).toBeUndefined();
    expect(seen[1]).toMatchObject({
      'content-type': 'application/json', 'x-active-store-id': 'store-9', 'x-active-module-code': 'POS_ALL_IN_ONE', 'x-desktop-device-id': 'device-1',
    });
    expect(seen[2]['content-type']).toBeUndefined();
  });

  it('fails without a response when the connection drops while the body is read', async () => {
    const { client } = clientFor(baseUrl);
    const failure = (await client.get('/cut').catch((error: unknown) => error)) as ApiError;
    expect(failure.message).toBe('Network Error');
    expect(failure.response).toBeUndefined();
  });

  it('cancels: before the exchange with "Request cancelled", during it without a response', async () => {
    const { client } = clientFor(baseUrl);
    const early = new AbortController();
    early.abort();
    await expect(client.get('/echo', { signal: early.signal })).rejects.toMatchObject({ message: 'Request cancelled' });

    const during = new AbortController();
    const pending = client.get('/slow', { signal: during.signal });
    setTimeout(() => during.abort(), 50);
    const failure = (await pending.catch((error: unknown) => error)) as ApiError;
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure.response).toBeUndefined();
  });

  it.each([
    ['the connection dropped once the request was in', '/dropped', true],
    ['no answer within the time-out', '/hang', true],
    ['the reply cut short', '/cut', true],
    ['a gateway time-out', '/status/504', true],
    ['a bad gateway', '/status/502', true],
    ['a refusal the service answered', '/status/422', false],
    ['a failure the service answered', '/status/500', false],
  ])('after %s, the outcome is unknown: %s', async (_case, url, unknown) => {
    const { client } = clientFor(baseUrl);
    const failure = await client.post(url, { invoiceNumber: 'MFH-1' }, { timeout: 300 }).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ApiError);
    expect(outcomeUnknown(failure)).toBe(unknown);
  });

  it('knows that a request refused before it left was never carried out', async () => {
    // Nothing listens on port 9 of the loopback; the other address is outside the allow-list.
    for (const base of ['http://127.0.0.1:9/api', 'https://billing.example.in/api']) {
      const failure = await clientFor(base).client.post('/sales', {}).catch((error: unknown) => error);
      expect(failure).toMatchObject({ message: 'Network Error', neverSent: true });
      expect(outcomeUnknown(failure)).toBe(false);
    }
    expect(outcomeUnknown(new Error('Network Error'))).toBe(false);
  });
});
