// Test helpers for the reference-data caches: a web view storage backed by a map, and a
// billing service stand-in for answers the real service does not give on demand (failures,
// odd shapes).
import { startLoopbackServer } from '../platform/testing/loopbackServer';
import type { SettingsArea } from '../session/persistentSettings';

export function memoryArea(): SettingsArea & { values: Map<string, string> } {
  const values = new Map<string, string>();
  return {
    values,
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => void values.set(key, value),
    removeItem: (key) => void values.delete(key),
  };
}

/** What the stand-in does for a path: answer with a status and a body, or drop the connection. */
export type ScriptedAnswer = { status: number; body: unknown } | 'drop';

export interface ScriptedService {
  baseUrl: string;
  /** Every request's path and query, in order of arrival. */
  requests: string[];
  stop(): Promise<void>;
}

/** Answers each request by the path without its query; paths not in the script answer 404. */
export async function startScriptedService(script: Record<string, ScriptedAnswer>): Promise<ScriptedService> {
  const requests: string[] = [];
  const server = await startLoopbackServer((request, response) => {
    const url = (request.url ?? '').replace(/^\/api/, '');
    requests.push(url);
    const answer = script[url.split('?')[0]] ?? { status: 404, body: { success: false, message: 'Not found' } };
    if (answer === 'drop') {
      request.socket.destroy();
      return;
    }
    response.writeHead(answer.status, { 'Content-Type': 'application/json' });
    response.end(JSON.stringify(answer.body));
  });
  return { baseUrl: server.baseUrl, requests, stop: server.stop };
}
