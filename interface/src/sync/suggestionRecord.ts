// How the attribute suggestions are put together from the service's answers, the cache, the
// local catalogue and the module setup. No I/O here.
import { emptySuggestions, type AttributeSuggestions } from '../cache/attributeScan';
import { mergeListMaps, optionText, uniqueList, type ListMap } from './uniqueList';

export type SuggestionList = Exclude<keyof AttributeSuggestions, 'customFieldSuggestions'>;

/** Always offered for the unit, after whatever the workspace itself knows. */
export const STANDARD_UNITS = ['pcs', 'box', 'kg', 'g', 'ltr', 'ml', 'dozen', 'pair', 'pack'];

// Custom fields the service keeps values for whatever the module setup says.
const ALWAYS_SUGGESTED_KEYS = ['manufacturer', 'sku', 'description'];

type Json = Record<string, unknown>;

function objectOf(value: unknown): Json {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Json) : {};
}

function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

/** The custom-field keys to ask the service about for a module setup's blueprint. */
export function suggestionKeys(blueprint: unknown): string[] {
  const { systemFields, customFields } = objectOf(blueprint);
  const customKeys = listOf(customFields).map((field) => objectOf(field).key);
  return uniqueList(systemFields, customKeys, ALWAYS_SUGGESTED_KEYS);
}

/** The values of a list answer whose elements are texts or records with a `name`. */
export function namedValues(data: unknown): string[] {
  return uniqueList(listOf(data).map((element) => (typeof element === 'object' && element !== null ? (element as Json).name : element)));
}

/**
 * A list of the cached record, for a list whose request failed: a partly failed refresh keeps
 * what the cache had for that kind instead of emptying it.
 */
export function cachedList(cached: unknown, list: SuggestionList | 'customFieldSuggestions'): unknown {
  return objectOf(cached)[list];
}

export function hasAnySuggestion(suggestions: AttributeSuggestions): boolean {
  return Object.values(suggestions).some((value) => (Array.isArray(value) ? value.length > 0 : Object.keys(value).length > 0));
}

/** The custom-field options the module setup configures, by field key. */
function configuredOptions(blueprint: Json): ListMap {
  const entries: [string, string[]][] = [];
  for (const field of listOf(blueprint.customFields).map(objectOf)) {
    const key = optionText(field.key);
    if (key && listOf(field.options).length > 0) entries.push([key, uniqueList(field.options)]);
  }
  return Object.fromEntries(entries);
}

/**
 * The suggestions quick-add offers: the cached record first, then what the local catalogue
 * holds, then what the module setup configures; the standard units always come last.
 */
export function mergedSuggestions(cached: unknown, scanned: AttributeSuggestions, moduleSetup: unknown): AttributeSuggestions {
  const fromCache = objectOf(cached);
  const setup = objectOf(moduleSetup);
  const blueprint = objectOf(setup.blueprint);
  const defaultUnits = listOf(objectOf(setup.globalDefaults).defaultUnits);
  const merged = emptySuggestions();
  for (const name of Object.keys(merged) as (keyof AttributeSuggestions)[]) {
    if (name !== 'customFieldSuggestions') merged[name] = uniqueList(fromCache[name], scanned[name]);
  }
  merged.units = uniqueList(fromCache.units, scanned.units, defaultUnits.length > 0 ? defaultUnits : STANDARD_UNITS, STANDARD_UNITS);
  merged.customFieldSuggestions = mergeListMaps(
    fromCache.customFieldSuggestions,
    mergeListMaps(scanned.customFieldSuggestions, configuredOptions(blueprint)),
  );
  return merged;
}

export interface AttributeRequest {
  /** Path under the attribute base of the service. */
  path: string;
  list: SuggestionList;
  values: (data: unknown) => string[];
}

/**
 * The eight attribute lists the service offers, in the order they are asked for. Brands,
 * categories, units, sizes and colours may come as records with a `name`; a reader of its own
 * may be given for units.
 */
export function attributeRequests(unitValues: (data: unknown) => string[] = namedValues): AttributeRequest[] {
  return [
    { path: 'brand', list: 'brands', values: namedValues },
    { path: 'category', list: 'categories', values: namedValues },
    { path: 'unit', list: 'units', values: unitValues },
    { path: 'unique/name', list: 'nameOptions', values: uniqueList },
    { path: 'unique/hsn', list: 'hsnOptions', values: uniqueList },
    { path: 'unique/design', list: 'designOptions', values: uniqueList },
    { path: 'size', list: 'sizeMasterOptions', values: namedValues },
    { path: 'color', list: 'colorMasterOptions', values: namedValues },
  ];
}
