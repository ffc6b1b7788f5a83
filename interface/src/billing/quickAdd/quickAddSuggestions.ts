// The option lists of the quick-add grid: asked of the billing service each time the dialog
// opens, kept in the attribute-suggestion cache, and taken from that cache when the service
// gave nothing. Each request may fail alone; a failed one keeps the cached list of its kind.
import { emptySuggestions, type AttributeSuggestions } from '../../cache/attributeScan';
import type { ApiClient } from '../../session/apiClient';
import { endpoints } from '../../session/serviceEndpoints';
import { STANDARD_UNITS, attributeRequests, cachedList } from '../../sync/suggestionRecord';
import { mergeListMaps, uniqueList, type ListMap } from '../../sync/uniqueList';
import { customFieldsOf, suggestionKeysOf, type ColumnDefinition, type QuickAddContext } from './quickAddColumns';

export type SuggestionRecord = Partial<AttributeSuggestions>;

export interface SuggestionSources {
  client: ApiClient;
  context: QuickAddContext;
  columnConfig?: ColumnDefinition[] | null;
  /** Milliseconds, added to every path so no cache on the way answers with an old list. */
  now: number;
  loadAttributeSuggestionsCache: () => Promise<SuggestionRecord | null | undefined>;
  saveAttributeSuggestionsCache: (record: AttributeSuggestions) => Promise<void> | void;
}

type Json = Record<string, unknown>;

const objectOf = (value: unknown): Json => (typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Json) : {});

/** Units come as texts or records with a short name or a name. */
function unitValues(data: unknown): string[] {
  const list = Array.isArray(data) ? data : [];
  return uniqueList(list.map((unit) => (typeof unit === 'object' && unit !== null ? (unit as Json).shortName || (unit as Json).name : unit)));
}

// Quick-add reads a unit's short name before its name.
const ATTRIBUTE_REQUESTS = attributeRequests(unitValues);

interface Reply {
  ok: boolean;
  data: unknown;
}

async function replyOf(client: ApiClient, url: string): Promise<Reply> {
  try {
    const answer = objectOf((await client.get(url)).data);
    return { ok: answer.success === true, data: answer.data };
  } catch {
    return { ok: false, data: null };
  }
}

const failed: Reply = { ok: false, data: null };

/** The options the module's own custom fields come with, by key. */
export function configuredOptions(columnConfig: ColumnDefinition[] | null | undefined): ListMap {
  const entries = customFieldsOf(columnConfig)
    .filter((field) => Array.isArray(field.options) && field.options.length > 0)
    .map((field): [string, string[]] => [field.key, uniqueList(field.options)]);
  return mergeListMaps(Object.fromEntries(entries));
}

/** Lists the record has replace the current ones (units only when it has some); custom values add up. */
export function applySuggestionRecord(
  current: AttributeSuggestions,
  record: SuggestionRecord | null | undefined,
  columnConfig: ColumnDefinition[] | null | undefined,
): AttributeSuggestions {
  const next = { ...current };
  const given = objectOf(record);
  for (const { list } of ATTRIBUTE_REQUESTS) {
    if (!Array.isArray(given[list])) continue;
    if (list === 'units' && (given[list] as unknown[]).length === 0) continue;
    next[list] = given[list] as string[];
  }
  next.customFieldSuggestions = mergeListMaps(configuredOptions(columnConfig), given.customFieldSuggestions);
  return next;
}

function fallbackRecord(columnConfig: ColumnDefinition[] | null | undefined): SuggestionRecord {
  return { units: STANDARD_UNITS, customFieldSuggestions: configuredOptions(columnConfig) };
}

/**
 * The record to apply to the dialog's lists: the service's when it answered any of the
 * suggestion requests (and then also cached), else the cached one, else the standard units.
 */
export async function loadQuickAddSuggestions(sources: SuggestionSources): Promise<SuggestionRecord> {
  const { client, context, columnConfig, now } = sources;
  try {
    const base = context === 'garment' ? '/garment/attributes' : '/universal/attributes';
    const universal = context === 'universal';
    const keys = suggestionKeysOf(columnConfig, context);
    const [setup, custom, ...lists] = await Promise.all([
      universal ? replyOf(client, `${endpoints.moduleSetup}?t=${now}`) : failed,
      universal && keys.length > 0 ? replyOf(client, `${endpoints.customSuggest}?keys=${encodeURIComponent(keys.join(','))}&t=${now}`) : failed,
      ...ATTRIBUTE_REQUESTS.map(({ path }) => replyOf(client, `${base}/${path}?t=${now}`)),
    ]);
    if (lists.some((reply) => reply.ok) || custom.ok) {
      // A list whose request failed keeps what the cache had for it.
      const cached = lists.every((reply) => reply.ok) && custom.ok ? null : await sources.loadAttributeSuggestionsCache().catch(() => null);
      const record = emptySuggestions();
      ATTRIBUTE_REQUESTS.forEach(({ list, values }, index) => {
        record[list] = values(lists[index].ok ? lists[index].data : cachedList(cached, list));
      });
      const defaultUnits = setup.ok ? uniqueList(objectOf(objectOf(setup.data).globalDefaults).defaultUnits) : [];
      record.units = uniqueList(record.units, defaultUnits.length > 0 ? defaultUnits : STANDARD_UNITS);
      record.customFieldSuggestions = mergeListMaps(configuredOptions(columnConfig),
        custom.ok ? custom.data : cachedList(cached, 'customFieldSuggestions'));
      await sources.saveAttributeSuggestionsCache(record);
      return record;
    }
    return (await sources.loadAttributeSuggestionsCache()) ?? fallbackRecord(columnConfig);
  } catch {
    try {
      return (await sources.loadAttributeSuggestionsCache()) ?? { units: STANDARD_UNITS };
    } catch {
      return { units: STANDARD_UNITS };
    }
  }
}
