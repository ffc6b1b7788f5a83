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

interface OwnTokenVault extends TokenVault {
  /** Stops writing to the store for the rest of the run and tells the listeners. */
  giveUpStore(failure: unknown): void;
}

function createTokenVault(credentials: CredentialService | null, restored: Map<string, string>): OwnTokenVault {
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
    giveUpStore,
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

export interface TokenVaultOpening {
  /** The vault with the tokens the store holds; waits for the store's answer. */
  restored(): Promise<TokenVault>;
  /**
   * A vault without the stored tokens, usable at once: for a start with no sign-in to restore,
   * which need not wait on the store. It writes to the store, and gives it up if the store's
   * answer to the reading turns out to be a failure.
   */
  withoutRestoring(): TokenVault;
}

// The host answers "no protected store" within seconds when a locked keyring would wait on
// an unlock prompt nobody sees, so start-up is never held here for longer.
/** Starts reading the tokens from the credential store at once. */
export function startOpeningTokenVault(credentials: CredentialService | null, names: readonly string[]): TokenVaultOpening {
  const reading = credentials
    ? Promise.all(names.map(async (name) => [name, (await credentials.read(name)) ?? ''] as const))
    : null;
  // Only the opening asked for handles the answer; the other must not report it as unhandled.
  reading?.catch(() => undefined);
  return {
    async restored() {
      if (!reading) return createTokenVault(null, new Map());
      try {
        const read = await reading;
        return createTokenVault(credentials, new Map(read.filter(([, token]) => token !== '')));
      } catch (failure) {
        warnNoProtectedStore(failure);
        return createTokenVault(null, new Map());
      }
    },
    withoutRestoring() {
      const vault = createTokenVault(credentials, new Map());
      reading?.catch(vault.giveUpStore);
      return vault;
    },
  };
}

/** Tokens for this run only, before the credential store has been asked. */
export function memoryTokenVault(): TokenVault {
  return createTokenVault(null, new Map());
}
