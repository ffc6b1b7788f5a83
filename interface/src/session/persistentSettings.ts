// Per-user text settings: the web view's localStorage for synchronous reads, plus a durable
// copy through the host. localStorage commits lazily and loses writes made seconds before a
// hard kill, so the durable copy is the one trusted at start.
import type { DurableStorage } from '../platform';
import { failureMessage } from './failureMessage';
import { createOrderedWrites } from './orderedWrites';

/** The synchronous part of the web view's storage that the settings need. */
export type SettingsArea = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

export interface PersistentSettings {
  /** The stored text, or empty text when absent. */
  read(key: string): string;
  write(key: string, value: string): void;
  remove(key: string): void;
  /** Resolves once every durable write made so far has settled. */
  settled(): Promise<void>;
}

export function createPersistentSettings(area: SettingsArea, durable: DurableStorage | null): PersistentSettings {
  const writes = createOrderedWrites();
  const keepDurably = (key: string, task: (storage: DurableStorage) => Promise<void>) => {
    if (!durable) return;
    writes.run(() => task(durable)).catch((failure) => {
      console.warn('Could not keep a durable copy of a setting:', key, failureMessage(failure));
    });
  };
  return {
    read: (key) => area.getItem(key) ?? '',
    write(key, value) {
      area.setItem(key, value);
      keepDurably(key, (storage) => storage.write(key, value));
    },
    remove(key) {
      area.removeItem(key);
      keepDurably(key, (storage) => storage.remove(key));
    },
    settled: () => writes.settled(),
  };
}

/**
 * Brings localStorage in line with the durable copy before anything reads it. For the keys
 * this caller owns, a key missing from the durable copy is removed too: a removal whose
 * localStorage commit was lost in a crash must not come back.
 */
export async function restoreDurableCopy(
  area: SettingsArea,
  durable: DurableStorage | null,
  ownedKeys: readonly string[],
): Promise<void> {
  if (!durable) return;
  let saved: Record<string, string>;
  try {
    saved = await durable.readAll();
  } catch (failure) {
    console.warn('Could not read the durable settings; using the web view storage:', failureMessage(failure));
    return;
  }
  for (const [key, value] of Object.entries(saved)) {
    if (area.getItem(key) !== value) area.setItem(key, value);
  }
  for (const key of ownedKeys) {
    if (!Object.hasOwn(saved, key)) area.removeItem(key);
  }
}

/** The web view's localStorage, or a map for this run when the page may not use it. */
export function webViewSettingsArea(): SettingsArea {
  try {
    if (typeof localStorage !== 'undefined' && localStorage) return localStorage;
  } catch {
    // Access itself throws on pages without a storage origin.
  }
  const values = new Map<string, string>();
  return {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => void values.set(key, value),
    removeItem: (key) => void values.delete(key),
  };
}
