// The two tokens: read from the protected credential store once at start, held in memory for
// synchronous reads, written through on every change. Any failure of the store means there is
// none for this run; the tokens then live in memory only and are never written anywhere else.
import type { CredentialService } from '../platform';
import { failureMessage } from './failureMessage';
import { createOrderedWrites } from './orderedWrites';

export interface TokenVault {
  /** The token, or empty text when absent. */
  read(name: string): string;
  write(name: string, token: string): void;
  remove(name: string): void;
  /** False when the tokens will not outlive this run. */
  isProtected(): boolean;
  /** Called when `isProtected` changes. */
  subscribe(listener: () => void): () => void;
  /** Resolves once every write to the credential store made so far has settled. */
  settled(): Promise<void>;
}

// The message only: a credential store's errors name the entry, never the secret.
function warnNoProtectedStore(failure: unknown): void {
  console.warn('No protected credential store; sign-in is kept for this run only:', failureMessage(failure));
}

function createTokenVault(credentials: CredentialService | null, restored: Map<string, string>): TokenVault {
  const tokens = new Map(restored);
  const writes = createOrderedWrites();
  const listeners = new Set<() => void>();
  let store = credentials;

  const giveUpStore = (failure: unknown) => {
    if (!store) return;
    store = null;
    warnNoProtectedStore(failure);
    listeners.forEach((listener) => listener());
  };
  const writeThrough = (task: (service: CredentialService) => Promise<void>) => {
    const service = store;
    if (!service) return;
    writes.run(() => task(service)).catch(giveUpStore);
  };

  return {
    read: (name) => tokens.get(name) ?? '',
    write(name, token) {
      tokens.set(name, token);
      writeThrough((service) => service.write(name, token));
    },
    remove(name) {
      tokens.delete(name);
      writeThrough((service) => service.delete(name));
    },
    isProtected: () => store !== null,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    settled: () => writes.settled(),
  };
}

// The host answers "no protected store" within seconds when a locked keyring would wait on
// an unlock prompt nobody sees, so start-up is never held here.
export async function openTokenVault(credentials: CredentialService | null, names: readonly string[]): Promise<TokenVault> {
  if (!credentials) return createTokenVault(null, new Map());
  try {
    const read = await Promise.all(names.map(async (name) => [name, (await credentials.read(name)) ?? ''] as const));
    return createTokenVault(credentials, new Map(read.filter(([, token]) => token !== '')));
  } catch (failure) {
    warnNoProtectedStore(failure);
    return createTokenVault(null, new Map());
  }
}

/** Tokens for this run only, before the credential store has been asked. */
export function memoryTokenVault(): TokenVault {
  return createTokenVault(null, new Map());
}
