// The host's HTTP service with the answers of chosen requests lost on the way back: the request
// reaches the server and is carried out there, then the exchange fails as a time-out or a
// dropped connection does. Only what a real server cannot do on demand is made up here.
import type { HttpRequestDescription, HttpService } from '../types';

export interface LostAnswer {
  method: string;
  url: string;
  status: number;
  /** The body the server sent, which the caller never saw. */
  body: string;
}

export interface AnswerLoss {
  /** Which requests lose their answer. */
  match: (method: string, url: string) => boolean;
  /** The failure the caller sees in place of the answer. */
  failure: string;
}

export function answerLosingHttp(inner: HttpService, losses: readonly AnswerLoss[]): HttpService & { lost: LostAnswer[] } {
  const started = new Map<number, HttpRequestDescription>();
  const lost: LostAnswer[] = [];

  async function readWhole(bodyId: number | null): Promise<string> {
    const bytes: number[] = [];
    while (bodyId !== null) {
      const chunk = await inner.readBody(bodyId);
      if (chunk.length === 1 && chunk[0] === 1) break;
      bytes.push(...chunk.subarray(0, chunk.length - 1));
    }
    return new TextDecoder().decode(Uint8Array.from(bytes));
  }

  return {
    ...inner,
    lost,
    async startRequest(description) {
      const id = await inner.startRequest(description);
      started.set(id, description);
      return id;
    },
    async sendRequest(requestId) {
      const description = started.get(requestId);
      started.delete(requestId);
      const loss = description && losses.find((candidate) => candidate.match(description.method, new URL(description.url).pathname));
      if (!description || !loss) return inner.sendRequest(requestId);
      // The server has carried the request out once its head is in.
      const head = await inner.sendRequest(requestId);
      lost.push({ method: description.method, url: description.url, status: head.status, body: await readWhole(head.bodyId) });
      throw new Error(loss.failure);
    },
  };
}
