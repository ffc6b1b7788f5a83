import type { IncomingHttpHeaders } from 'node:http';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startLoopbackServer, type LoopbackServer } from '../platform/testing/loopbackServer';
import { localServiceForSuite } from '../platform/testing/localService';
import { storeSignIn } from './sessionStore';
import { clientFor, demoTokens, freshSession } from './testing/serviceSession';
import { lastKnownReachability, markOffline, onReachabilityRegained, probeReachability } from './reachability';

describe('reachability probe against the local billing service', () => {
  const service = localServiceForSuite();
  beforeEach(freshSession);

  it('counts a signed-in answer and a refused token alike as reachable', async () => {
    markOffline();
    expect(await probeReachability(clientFor(service.baseUrl).client)).toBe(true);
    expect(lastKnownReachability()).toBe(true);

    const tokens = await demoTokens(service.baseUrl);
    storeSignIn(tokens.accessToken, tokens.refreshToken, 'org_user', null);
    expect(await probeReachability(clientFor(service.baseUrl).client)).toBe(true);
  });

  it('counts a port nobody listens on, and an address outside the allow-list, as unreachable', async () => {
    const closed = await startLoopbackServer(() => undefined);
    await closed.stop();

    expect(await probeReachability(clientFor(closed.baseUrl).client)).toBe(false);
    expect(lastKnownReachability()).toBe(false);
    await probeReachability(clientFor(service.baseUrl).client);
    expect(await probeReachability(clientFor('https://billing.example.in/api').client)).toBe(false);
  });

  it('tells its listeners when the service answers again after it was out of reach, and only then', async () => {
    const closed = await startLoopbackServer(() => undefined);
    await closed.stop();
    await probeReachability(clientFor(service.baseUrl).client);
    let regained = 0;
    const stopListening = onReachabilityRegained(() => void (regained += 1));

    await probeReachability(clientFor(service.baseUrl).client);
    await probeReachability(clientFor(closed.baseUrl).client);
    expect(regained).toBe(0);
    await probeReachability(clientFor(service.baseUrl).client);
    await probeReachability(clientFor(service.baseUrl).client);
    expect(regained).toBe(1);
    markOffline();
    await probeReachability(clientFor(service.baseUrl).client);
    expect(regained).toBe(2);

    stopListening();
    markOffline();
    await probeReachability(clientFor(service.baseUrl).client);
    expect(regained).toBe(2);
  });
});

describe('reachability probe on answers the billing service does not give', () => {
  let server: LoopbackServer;
  let baseUrl: string;
  let answer: { status: number; type?: string; body?: string; hang?: boolean };
  let requests: IncomingHttpHeaders[] = [];
  beforeAll(async () => {
    server = await startLoopbackServer((request, response) => {
      requests.push(request.headers);
      if (answer.hang) return;
      response.writeHead(answer.status, answer.type ? { 'Content-Type': answer.type } : {}).end(answer.body ?? '');
    });
    baseUrl = server.baseUrl;
  });
  afterAll(() => server.stop());
  beforeEach(async () => {
    requests = [];
    await freshSession();
  });

  const json = 'application/json; charset=utf-8';
  it.each([
    ['403', { status: 403, type: 'text/html', body: '<p>no</p>' }, true],
    ['502', { status: 502, type: json, body: '{"success":false}' }, false],
    ['503', { status: 503, type: json, body: '{"success":false}' }, false],
    ['504', { status: 504 }, false],
    ['400 with a JSON success flag', { status: 400, type: json, body: '{"success":false,"message":"Bad"}' }, true],
    ['404 with a page of its own', { status: 404, type: 'text/html', body: 'Not found' }, false],
    ['418 with JSON but no success flag', { status: 418, type: json, body: '{"ok":false}' }, false],
    ['500 with a success flag that is not boolean', { status: 500, type: json, body: '{"success":"no"}' }, false],
    ['JSON flag in a text reply', { status: 409, type: 'text/plain', body: '{"success":false}' }, false],
  ])('%s', async (_case, reply, reachable) => {
    answer = reply;
    expect(await probeReachability(clientFor(baseUrl).client)).toBe(reachable);
    expect(lastKnownReachability()).toBe(reachable);
  });

  it('asks without caches, gives up on a service that does not answer, and shares one probe', async () => {
    answer = { status: 200, hang: true };
    const { client } = clientFor(baseUrl);
    const probes = [probeReachability(client, 300), probeReachability(client, 300)];
    expect(await Promise.all(probes)).toEqual([false, false]);
    expect(requests).toHaveLength(1);
    expect(requests[0]['cache-control']).toBe('no-cache, no-store');

    answer = { status: 200, type: json, body: '{"stores":[]}' };
    expect(await probeReachability(client)).toBe(true);
    expect(requests).toHaveLength(2);
  });
});
