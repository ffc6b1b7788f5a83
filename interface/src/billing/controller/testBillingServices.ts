// The terminal of a billing test: a fresh session in the demo garment workspace, a real SQLite
// database and a recording API client to the suite's local billing service, known online.
import { afterEach, beforeEach, vi } from 'vitest';
import type { Platform } from '../../platform';
import { localServiceForSuite } from '../../platform/testing/localService';
import { createTestPlatform } from '../../platform/testing/testPlatform';
import type { ApiClient } from '../../session/apiClient';
import type { TerminalServices } from '../../session/terminalServices';
import { clientFor, freshSession, recordingClientFor, signInWithModule, type RecordedCall } from '../../session/testing/serviceSession';
import { startLoopbackServer, type LoopbackServer } from '../../platform/testing/loopbackServer';
import { answerLosingHttp, type AnswerLoss, type LostAnswer } from '../../platform/testing/answerLosingHttp';
import { createNodeHttpService } from '../../platform/testing/nodeHttpService';
import { storeWorkspace } from '../../session/sessionStore';
import { probeReachability } from '../../session/reachability';
import { forgetCatalogueFreshness } from '../../cache/catalogueFreshness';

export interface BillingTerminal {
  p: Platform;
  client: ApiClient;
  calls: RecordedCall[];
  services(): TerminalServices;
  /**
   * Holds the service's answers to the requests whose URL matches until the returned release
   * is called: the requests reach the real service at once, only their answers wait.
   */
  hold(match: (method: string, url: string) => boolean): () => void;
  /**
   * From now on in this test, the requests whose method and address path ("/api/sales") match
   * reach the service and are carried out, but their answers are lost: the call fails with
   * `failure` (the host's time-out by default). Answers the list of what was lost.
   */
  loseAnswers(match: (method: string, path: string) => boolean, failure?: string): LostAnswer[];
}

interface Hold {
  match: (method: string, url: string) => boolean;
  released: Promise<void>;
  release(): void;
}

/** The client with every answer of a held request kept back until its hold is released. */
function holdingClient(client: ApiClient, holds: Hold[]): ApiClient {
  const heldAnswer = async <T>(method: string, url: string, answer: Promise<T>): Promise<T> => {
    const waits = holds.filter((hold) => hold.match(method, url)).map((hold) => hold.released);
    // Settled first, so that a failure is held as well and never reported as unhandled.
    const settled = await answer.then((value) => ({ value }), (failure: unknown) => ({ failure }));
    await Promise.all(waits);
    if ('failure' in settled) throw settled.failure;
    return settled.value;
  };
  return {
    get: (url, options) => heldAnswer('GET', url, client.get(url, options)),
    post: (url, data, options) => heldAnswer('POST', url, client.post(url, data, options)),
    put: (url, data, options) => heldAnswer('PUT', url, client.put(url, data, options)),
    delete: (url, options) => heldAnswer('DELETE', url, client.delete(url, options)),
    send: (request) => heldAnswer(request.method ?? 'GET', request.url, client.send(request)),
  };
}

/**
 * A fresh session signed in to the demo garment workspace of the service at this address, a
 * real SQLite database for it, and the service known to answer through this client.
 */
export async function enterGarmentWorkspace(baseUrl: string, client: ApiClient) {
  await freshSession();
  forgetCatalogueFreshness();
  const p = createTestPlatform();
  const workspace = await signInWithModule(baseUrl, 'POS_GARMENT');
  await probeReachability(client);
  return { p, workspace };
}

export function garmentTerminalForSuite(): BillingTerminal {
  const service = localServiceForSuite();
  const holds: Hold[] = [];
  const losses: AnswerLoss[] = [];
  let lost: LostAnswer[] = [];
  const terminal: BillingTerminal = {
    p: createTestPlatform(),
    client: recordingClientFor('http://127.0.0.1:9/api').client,
    calls: [],
    services: () => ({ platform: terminal.p, client: () => terminal.client }),
    hold: (match) => {
      let release = () => {};
      const released = new Promise<void>((resolve) => {
        release = resolve;
      });
      const hold = { match, released, release };
      holds.push(hold);
      return () => {
        const at = holds.indexOf(hold);
        if (at >= 0) holds.splice(at, 1);
        release();
      };
    },
    loseAnswers: (match, failure = 'connection timed out') => {
      losses.push({ match, failure });
      return lost;
    },
  };
  beforeEach(async () => {
    losses.length = 0;
    const http = answerLosingHttp(createNodeHttpService(), losses);
    lost = http.lost;
    const recording = recordingClientFor(service.baseUrl, http);
    terminal.calls = recording.calls;
    terminal.client = holdingClient(recording.client, holds);
    ({ p: terminal.p } = await enterGarmentWorkspace(service.baseUrl, terminal.client));
  });
  afterEach(() => {
    // Whatever a test left held answers now, so nothing waits past it.
    for (const hold of holds.splice(0)) hold.release();
    vi.restoreAllMocks();
  });
  return terminal;
}

export interface ScriptedService {
  /** What every request is answered with, as JSON with status 200. */
  answer: unknown;
  /** A client of a fresh platform to this server. */
  services(): TerminalServices;
}

/**
 * A server of the test's own that answers every request of each test with `answer`, known to be
 * reachable, in the demo garment workspace: for answers the real service never gives.
 */
export function scriptedServiceForSuite(): ScriptedService {
  let server: LoopbackServer | null = null;
  const scripted: ScriptedService = {
    answer: { success: true },
    services: () => ({ platform: createTestPlatform(), client: () => clientFor(server!.baseUrl).client }),
  };
  beforeEach(async () => {
    server = await startLoopbackServer((_request, response) => {
      response.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(scripted.answer));
    });
    await freshSession();
    storeWorkspace('41', 'Mehta Fashion House', 'POS_GARMENT');
    scripted.answer = { success: true };
    await probeReachability(clientFor(server.baseUrl).client);
  });
  afterEach(() => server?.stop());
  return scripted;
}
