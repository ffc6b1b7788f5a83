// The organisation's stores as the service last listed them, kept in the offline database so
// that the workspace page can offer them (and the cashier switch store) while it is out of reach.
import { platform } from '../platform';
import type { Platform } from '../platform';
import { getMetaValue, setMetaValue } from './metaStore';

export interface StoreRecord {
  id: string | number;
  name: string;
  unlockedModules?: string[];
}

const KNOWN_STORES = 'workspace_stores';

function isStore(value: unknown): value is StoreRecord {
  if (typeof value !== 'object' || value === null) return false;
  const store = value as Record<string, unknown>;
  return (typeof store.id === 'string' || typeof store.id === 'number') && typeof store.name === 'string'
    && (store.unlockedModules === undefined || (Array.isArray(store.unlockedModules) && store.unlockedModules.every((code) => typeof code === 'string')));
}

export async function rememberStores(stores: StoreRecord[], p: Platform = platform()): Promise<void> {
  await setMetaValue(KNOWN_STORES, JSON.stringify(stores), p);
}

/** The stores last listed; none when there is no offline database or nothing readable was kept. */
export async function rememberedStores(p: Platform = platform()): Promise<StoreRecord[]> {
  try {
    const kept: unknown = JSON.parse((await getMetaValue(KNOWN_STORES, p)) || '[]');
    return Array.isArray(kept) ? kept.filter(isStore) : [];
  } catch {
    return [];
  }
}
