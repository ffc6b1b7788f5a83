// The attribute suggestions of the workspace: fetched from the billing service, cached for
// offline use, and merged with what the local catalogue and the module setup offer when
// quick-add needs them without the service.
import { attributeScan, emptySuggestions, type AttributeSuggestions } from '../cache/attributeScan';
import { platform } from '../platform';
import type { ApiClient } from '../session/apiClient';
import { serviceMessage } from '../session/failureMessage';
import { apiClient } from '../session/serviceClient';
import { endpoints } from '../session/serviceEndpoints';
import { loadReferenceRecord, saveForWorkspace, saveReferenceRecord, workspaceOf, type ReferenceCacheOptions } from './referenceCache';
import { attributeRequests, cachedList, hasAnySuggestion, mergedSuggestions, suggestionKeys } from './suggestionRecord';

export { suggestionKeys } from './suggestionRecord';

// Asked of the universal attribute paths whatever the module: they answer for every module.
const ATTRIBUTE_BASE = '/universal/attributes';
const SCAN_LIMIT = 800;

const ATTRIBUTE_REQUESTS = attributeRequests();

type Answer = { success?: unknown; data?: unknown };
type Reply = { ok: boolean; data: unknown };

/** The answer's `data`, and whether it came: a request that did not report success did not. */
async function replyOf(client: ApiClient, url: string): Promise<Reply> {
  try {
    const answer = (await client.get<Answer | null>(url)).data;
    const ok = typeof answer === 'object' && answer !== null && answer.success === true;
    return { ok, data: ok ? answer.data : null };
  } catch {
    return { ok: false, data: null };
  }
}

function isRecord(value: unknown): value is object {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export function saveAttributeSuggestionsCache(
  suggestions: AttributeSuggestions | null | undefined,
  orgId?: string | null,
  moduleCode?: string | null,
  options?: ReferenceCacheOptions,
): Promise<void> {
  return saveForWorkspace('attributeSuggestions', suggestions, orgId, moduleCode, options);
}

/** The suggestion record as it was cached, without anything merged in. */
export async function loadCachedAttributeSuggestions(
  orgId: string,
  moduleCode: string,
  options?: ReferenceCacheOptions,
): Promise<AttributeSuggestions | null> {
  if (!orgId || !moduleCode) return null;
  const envelope = await loadReferenceRecord('attributeSuggestions', { orgId, moduleCode }, options);
  return isRecord(envelope?.data) ? (envelope.data as AttributeSuggestions) : null;
}

/** The cached suggestions merged with the local catalogue and the module setup; nothing is saved. */
export async function loadAttributeSuggestionsCache(
  orgId?: string | null,
  moduleCode?: string | null,
  options: ReferenceCacheOptions = {},
): Promise<AttributeSuggestions | null> {
  const workspace = workspaceOf(orgId, moduleCode);
  if (!workspace) return null;
  const [cached, scanned, moduleSetup] = await Promise.all([
    loadCachedAttributeSuggestions(workspace.orgId, workspace.moduleCode, options),
    attributeScan(workspace.orgId, workspace.moduleCode, SCAN_LIMIT, options.platform ?? platform()),
    loadReferenceRecord('moduleSetup', workspace, options),
  ]);
  return mergedSuggestions(cached, scanned, moduleSetup?.data);
}

/**
 * Asks the service for every suggestion list at once. Each request may fail alone: a failed
 * list keeps what the cache had for it, and only a record with something in it is cached, so a
 * refresh that got nothing keeps the cache.
 */
export async function fetchAttributeSuggestions(
  client: ApiClient,
  orgId?: string | null,
  moduleCode?: string | null,
  keys?: string[] | null,
  options: ReferenceCacheOptions = {},
): Promise<AttributeSuggestions | null> {
  const workspace = workspaceOf(orgId, moduleCode);
  if (!workspace) return null;
  // A fresh value on every request, so no cache on the way answers with an old list.
  const t = (options.platform ?? platform()).now();
  const customSuggest = keys && keys.length > 0
    ? replyOf(client, `${endpoints.customSuggest}?keys=${encodeURIComponent(keys.join(','))}&t=${t}`)
    : Promise.resolve(null);
  const [custom, ...lists] = await Promise.all([
    customSuggest,
    ...ATTRIBUTE_REQUESTS.map(({ path }) => replyOf(client, `${ATTRIBUTE_BASE}/${path}?t=${t}`)),
  ]);
  const someFailed = lists.some((reply) => !reply.ok) || (custom !== null && !custom.ok);
  const cached = someFailed ? await loadCachedAttributeSuggestions(workspace.orgId, workspace.moduleCode, options) : null;
  const suggestions = emptySuggestions();
  ATTRIBUTE_REQUESTS.forEach(({ list, values }, index) => {
    suggestions[list] = values(lists[index].ok ? lists[index].data : cachedList(cached, list));
  });
  const customData = custom?.ok ? custom.data : cachedList(cached, 'customFieldSuggestions');
  if (isRecord(customData)) suggestions.customFieldSuggestions = customData as Record<string, string[]>;
  if (hasAnySuggestion(suggestions)) await saveReferenceRecord('attributeSuggestions', workspace, suggestions, options);
  return suggestions;
}

/** Refreshes the cached suggestions of the session's workspace; failures are logged, not raised. */
export async function refreshAttributeSuggestions(
  options: ReferenceCacheOptions & { client?: ApiClient } = {},
): Promise<AttributeSuggestions | null> {
  try {
    const workspace = workspaceOf();
    if (!workspace) return null;
    const moduleSetup = await loadReferenceRecord<{ blueprint?: unknown } | null>('moduleSetup', workspace, options);
    const keys = suggestionKeys(moduleSetup?.data?.blueprint);
    return await fetchAttributeSuggestions(options.client ?? apiClient(), workspace.orgId, workspace.moduleCode, keys, options);
  } catch (failure) {
    console.warn('Attribute suggestion cache refresh failed:', serviceMessage(failure));
    return null;
  }
}
