// The wire to the desktop host: one `invokeWith(callId, service, operation, arguments)` on the
// web channel object, answered later through its `answered` signal. Arguments travel as an
// object inside the channel's own message (text would be escaped into it and read twice, which
// is most of the cost of writing a downloaded page); results come as JSON text, failures as the
// host's error text.

interface BridgeObject {
  invokeWith(callId: number, service: string, operation: string, args: Record<string, unknown>): void;
  answered: { connect(listener: (callId: number, ok: boolean, payload: string) => void): void };
}

export interface HostSettings {
  apiBaseUrl: string;
  version: string;
}

declare global {
  interface Window {
    __tavorinBridge?: Promise<BridgeObject>;
    __tavorinHost?: HostSettings;
  }
}

export type Invoke = <T>(service: string, operation: string, args?: Record<string, unknown>) => Promise<T>;

/** True when the page runs inside the desktop host. */
export function hostIsPresent(): boolean {
  return typeof window !== 'undefined' && window.__tavorinBridge !== undefined;
}

export function hostSettingsFromPage(): HostSettings | null {
  return typeof window !== 'undefined' && window.__tavorinHost ? window.__tavorinHost : null;
}

/** Connects to the host's bridge; answers null outside the host. */
export async function connectBridge(): Promise<Invoke | null> {
  if (!hostIsPresent()) return null;
  const bridge = await window.__tavorinBridge!;
  const pending = new Map<number, { resolve: (value: unknown) => void; reject: (error: Error) => void }>();
  let nextCallId = 1;
  bridge.answered.connect((callId, ok, payload) => {
    const call = pending.get(callId);
    if (!call) return;
    pending.delete(callId);
    if (!ok) {
      call.reject(new Error(payload));
      return;
    }
    try {
      call.resolve(payload === '' ? null : JSON.parse(payload));
    } catch {
      call.reject(new Error('The desktop host sent an unreadable answer.'));
    }
  });
  return <T>(service: string, operation: string, args: Record<string, unknown> = {}) =>
    new Promise<T>((resolve, reject) => {
      const callId = nextCallId++;
      pending.set(callId, { resolve: resolve as (value: unknown) => void, reject });
      bridge.invokeWith(callId, service, operation, args);
    });
}
