// Suggestions for the product form drawn from the cached catalogue, so that brands, sizes,
// designs and custom fields can be offered while the service is out of reach.
import { platform } from '../platform';
import type { Platform, SqlRow } from '../platform';
import { readJsonObject } from './jsonObject';
import { openDatabase } from './localDatabase';

export interface AttributeSuggestions {
  brands: string[];
  categories: string[];
  units: string[];
  nameOptions: string[];
  hsnOptions: string[];
  designOptions: string[];
  sizeMasterOptions: string[];
  colorMasterOptions: string[];
  customFieldSuggestions: Record<string, string[]>;
}

type ListName = Exclude<keyof AttributeSuggestions, 'customFieldSuggestions'>;

const LIST_OF_COLUMN: Record<string, ListName> = {
  name: 'nameOptions',
  brand: 'brands',
  category: 'categories',
  unit: 'units',
  hsn: 'hsnOptions',
  size: 'sizeMasterOptions',
  color: 'colorMasterOptions',
};
const LIST_NAMES: ListName[] = [...Object.values(LIST_OF_COLUMN), 'designOptions'];

export function emptySuggestions(): AttributeSuggestions {
  const lists = Object.fromEntries(LIST_NAMES.map((name) => [name, [] as string[]])) as Record<ListName, string[]>;
  return { ...lists, customFieldSuggestions: {} };
}

/** Trimmed text of a value; an object is written as its JSON text, nothing as empty text. */
function suggestionText(value: unknown): string {
  if (value === undefined || value === null) return '';
  return (typeof value === 'object' ? JSON.stringify(value) : String(value)).trim();
}

function addTo(set: Set<string>, value: unknown): void {
  const text = suggestionText(value);
  if (text) set.add(text);
}

/** The suggestion lists of the given product rows, each without duplicates and sorted for the reader. */
export function suggestionsFromRows(rows: SqlRow[], compare: (a: string, b: string) => number = new Intl.Collator().compare): AttributeSuggestions {
  const lists = new Map<ListName, Set<string>>(LIST_NAMES.map((name) => [name, new Set<string>()]));
  const customFields = new Map<string, Set<string>>();
  for (const row of rows) {
    for (const [column, list] of Object.entries(LIST_OF_COLUMN)) addTo(lists.get(list)!, row[column]);
    const moduleData = readJsonObject(row.module_data) ?? {};
    addTo(lists.get('designOptions')!, suggestionText(moduleData.designNo) ? moduleData.designNo : moduleData.design);
    for (const [key, value] of Object.entries(moduleData)) {
      if (!key) continue;
      if (!customFields.has(key)) customFields.set(key, new Set());
      const values = customFields.get(key)!;
      for (const element of Array.isArray(value) ? value : [value]) addTo(values, element);
    }
  }
  const sorted = (set: Set<string>) => [...set].sort(compare);
  const suggestions = emptySuggestions();
  for (const [name, set] of lists) suggestions[name] = sorted(set);
  for (const [key, set] of customFields) suggestions.customFieldSuggestions[key] = sorted(set);
  return suggestions;
}

export async function attributeScan(orgId: string, moduleCode: string, limit = 800, p: Platform = platform()): Promise<AttributeSuggestions> {
  if (!orgId || !moduleCode) return emptySuggestions();
  const db = await openDatabase(p);
  if (!db) return emptySuggestions();
  const rows = await db.select(
    'SELECT name, brand, category, unit, size, color, hsn, module_data FROM products WHERE org_id = ? AND module_code = ? LIMIT ?',
    [orgId, moduleCode, limit],
  );
  return suggestionsFromRows(rows);
}
