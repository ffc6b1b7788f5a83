// Durable key/value storage for tests, kept in a map that outlives the interface state:
// share one map between instances to model a restart after a crash.
import type { DurableStorage } from '../types';

export interface MemoryStorage extends DurableStorage {
  values: Map<string, string>;
}

export function createMemoryStorage(values: Map<string, string> = new Map()): MemoryStorage {
  return {
    values,
    readAll: async () => Object.fromEntries(values),
    write: async (key, value) => {
      values.set(key, value);
    },
    remove: async (key) => {
      values.delete(key);
    },
  };
}
