// The module setup and the organisation settings of the workspace, kept at hand offline and
// refreshed from the billing service during every download. The attribute suggestions, the
// third reference record, live in suggestionCache and are offered from here as well.
import type { ApiClient } from '../session/apiClient';
import { apiClient } from '../session/serviceClient';
import { endpoints } from '../session/serviceEndpoints';
import {
  loadReferenceRecord, saveForWorkspace, saveReferenceRecord, workspaceOf, type CacheEnvelope, type ReferenceCacheOptions, type ReferenceRecord,
} from './referenceCache';

export type { CacheEnvelope, ReferenceCacheOptions } from './referenceCache';
export {
  fetchAttributeSuggestions, loadAttributeSuggestionsCache, loadCachedAttributeSuggestions, refreshAttributeSuggestions,
  saveAttributeSuggestionsCache, suggestionKeys,
} from './suggestionCache';

export async function saveModuleSetup(orgId: string, moduleCode: string, data: unknown, options?: ReferenceCacheOptions): Promise<void> {
  if (!orgId || !moduleCode) return;
  await saveReferenceRecord('moduleSetup', { orgId, moduleCode }, data, options);
}

export async function loadModuleSetup(orgId: string, moduleCode: string, options?: ReferenceCacheOptions): Promise<CacheEnvelope | null> {
  if (!orgId || !moduleCode) return null;
  return loadReferenceRecord('moduleSetup', { orgId, moduleCode }, options);
}

export function saveOrganizationSettingsCache(
  data: unknown,
  orgId?: string | null,
  moduleCode?: string | null,
  options?: ReferenceCacheOptions,
): Promise<void> {
  return saveForWorkspace('organizationSettings', data, orgId, moduleCode, options);
}

export async function loadOrganizationSettingsCache(
  orgId?: string | null,
  moduleCode?: string | null,
  options?: ReferenceCacheOptions,
): Promise<CacheEnvelope | null> {
  const workspace = workspaceOf(orgId, moduleCode);
  return workspace ? loadReferenceRecord('organizationSettings', workspace, options) : null;
}

/** The record the service answers for the session's workspace, cached when there is one. Failures pass on. */
async function refreshRecord(record: ReferenceRecord, path: string, client: ApiClient, options?: ReferenceCacheOptions): Promise<unknown | null> {
  const workspace = workspaceOf();
  if (!workspace) return null;
  const response = await client.get<{ data?: unknown } | null>(path);
  const data = response.data?.data ?? null;
  if (data !== null) await saveReferenceRecord(record, workspace, data, options);
  return data;
}

export function refreshModuleSetup(client: ApiClient, options?: ReferenceCacheOptions): Promise<unknown | null> {
  return refreshRecord('moduleSetup', endpoints.moduleSetup, client, options);
}

export function refreshOrganizationSettings(client: ApiClient = apiClient(), options?: ReferenceCacheOptions): Promise<unknown | null> {
  return refreshRecord('organizationSettings', endpoints.organizationSettings, client, options);
}
