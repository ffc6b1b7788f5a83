// Credential stores for tests: one that keeps secrets in a map, and one that fails every
// call the way a locked or missing keyring does.
import type { CredentialService } from '../types';

export interface MemoryCredentials extends CredentialService {
  /** The stored secrets; share one map between instances to model a restart. */
  secrets: Map<string, string>;
}

export function createMemoryCredentials(secrets: Map<string, string> = new Map()): MemoryCredentials {
  return {
    secrets,
    read: async (name) => secrets.get(name) ?? null,
    write: async (name, secret) => {
      secrets.set(name, secret);
    },
    delete: async (name) => {
      secrets.delete(name);
    },
  };
}

/** A platform without a usable protected store answers errors, never "no backend". */
export function createFailingCredentials(message = 'Entry not found'): CredentialService {
  const fail = async (): Promise<never> => {
    throw new Error(message);
  };
  return { read: fail, write: fail, delete: fail };
}
