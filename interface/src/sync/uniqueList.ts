// The option lists offered to the cashier come from several sources (the service, the cache,
// the local catalogue, the module setup) and are shown as one list: earlier sources win the
// order, and a value typed with stray blanks is the same value. Case is kept apart on purpose:
// "Levi's" and "LEVI'S" may both be on the shelf labels.

export type ListMap = Record<string, string[]>;

/** The trimmed text of one value; nothing (null, undefined) is empty text. */
export function optionText(value: unknown): string {
  if (value === null || value === undefined) return '';
  return (typeof value === 'object' ? JSON.stringify(value) : String(value)).trim();
}

/** The non-empty texts of the lists, each once, in order of first appearance. Non-lists count as empty. */
export function uniqueList(...lists: unknown[]): string[] {
  const seen = new Set<string>();
  for (const list of lists) {
    if (!Array.isArray(list)) continue;
    for (const value of list) {
      const text = optionText(value);
      if (text) seen.add(text);
    }
  }
  return [...seen];
}

/** For every key of any of the maps, the unique list of that key's lists in map order. */
export function mergeListMaps(...maps: unknown[]): ListMap {
  // A map, not an object: a key such as "__proto__" arrives from stored JSON as any other key.
  const merged = new Map<string, string[]>();
  for (const map of maps) {
    if (typeof map !== 'object' || map === null || Array.isArray(map)) continue;
    for (const [key, list] of Object.entries(map)) merged.set(key, uniqueList(merged.get(key), list));
  }
  return Object.fromEntries(merged);
}
