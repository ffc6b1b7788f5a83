// The key/value meta store of the offline cache (sync times, barcode sequences, cached
// reference data). Every value is text.
import { platform } from '../platform';
import type { Platform } from '../platform';
import { openDatabase } from './localDatabase';

export type MetaValue = string | number | boolean | null | undefined;

export async function setMetaValues(values: Record<string, MetaValue>, p: Platform = platform()): Promise<void> {
  const db = await openDatabase(p);
  if (!db) return;
  for (const [key, value] of Object.entries(values)) {
    await db.execute(
      'INSERT INTO sync_meta (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value',
      [key, value === null || value === undefined ? '' : String(value)],
    );
  }
}

export async function setMetaValue(key: string, value: MetaValue, p: Platform = platform()): Promise<void> {
  if (!key) return;
  await setMetaValues({ [key]: value }, p);
}

/** The stored text, or empty text when the key is absent. */
export async function getMetaValue(key: string, p: Platform = platform()): Promise<string> {
  const db = await openDatabase(p);
  if (!db) return '';
  const rows = await db.select('SELECT value FROM sync_meta WHERE key = ?', [key]);
  return rows.length > 0 ? String(rows[0].value ?? '') : '';
}
