// The platform inside the desktop host: every service is a thin mapping onto the bridge.
import type { Invoke } from './bridge';
import type { CredentialService, DurableStorage, HttpService, Platform, PrinterService, RawPrinterService, SqlRow, SqlService, SqlValue } from './types';

function toBase64(bytes: Uint8Array): string {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}

function fromBase64(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function hostSql(invoke: Invoke): SqlService {
  return {
    open: (connection) => invoke<string>('sql', 'open', { database: connection }),
    execute: (database, statement, values: SqlValue[] = []) =>
      invoke<[number, number]>('sql', 'execute', { database, statement, values }),
    executeBatch: (database, statement, rows) =>
      invoke<[number, number]>('sql', 'executeBatch', { database, statement, rows }),
    select: (database, statement, values: SqlValue[] = []) =>
      invoke<SqlRow[]>('sql', 'select', { database, statement, values }),
    close: async (database) => {
      await invoke('sql', 'close', { database });
    },
  };
}

function hostHttp(invoke: Invoke): HttpService {
  return {
    startRequest: (request) =>
      invoke<number>('http', 'startRequest', {
        request: {
          method: request.method,
          url: request.url,
          headers: request.headers,
          body: request.body ? toBase64(request.body) : null,
          connectTimeout: request.connectTimeout,
        },
      }),
    sendRequest: (requestId) => invoke('http', 'sendRequest', { requestId }),
    readBody: async (bodyId) => fromBase64(await invoke<string>('http', 'readBody', { bodyId })),
    cancelRequest: async (requestId) => {
      await invoke('http', 'cancelRequest', { requestId });
    },
    cancelBody: async (bodyId) => {
      await invoke('http', 'cancelBody', { bodyId });
    },
  };
}

function hostCredentials(invoke: Invoke): CredentialService {
  return {
    read: (name) => invoke<string | null>('credentials', 'read', { name }),
    write: async (name, secret) => {
      await invoke('credentials', 'write', { name, secret });
    },
    delete: async (name) => {
      await invoke('credentials', 'delete', { name });
    },
  };
}

function hostStorage(invoke: Invoke): DurableStorage {
  return {
    readAll: () => invoke<Record<string, string>>('storage', 'readAll'),
    write: async (key, value) => {
      await invoke('storage', 'write', { key, value });
    },
    remove: async (key) => {
      await invoke('storage', 'remove', { key });
    },
  };
}

function hostPrinter(invoke: Invoke): PrinterService {
  return {
    list: () => invoke('printer', 'list'),
    print: (job) => invoke('printer', 'print', { ...job }),
  };
}

function hostRawPrinter(invoke: Invoke): RawPrinterService {
  return {
    list: () => invoke('rawPrinter', 'list'),
    send: async (target, bytes) => {
      await invoke('rawPrinter', 'send', { ...target, bytes: toBase64(bytes) });
    },
  };
}

export function hostPlatform(invoke: Invoke, base: Platform): Platform {
  return {
    ...base,
    hasHost: true,
    sql: hostSql(invoke),
    http: hostHttp(invoke),
    credentials: hostCredentials(invoke),
    storage: hostStorage(invoke),
    printer: hostPrinter(invoke),
    rawPrinter: hostRawPrinter(invoke),
  };
}
