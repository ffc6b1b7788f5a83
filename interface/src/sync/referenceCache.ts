// Reference data the billing screens need offline (module setup, attribute suggestions,
// organisation settings), cached per workspace as an envelope with the time of caching. The
// same text goes to the meta store inside the host and always to the web view's storage, so a
// copy saved in a plain browser is still found once the terminal runs inside the host.
import { readJsonObject } from '../cache/jsonObject';
import { getMetaValue, setMetaValue } from '../cache/metaStore';
import { timeStamp } from '../cache/timeStamp';
import { platform, type Platform } from '../platform';
import { webViewSettingsArea, type SettingsArea } from '../session/persistentSettings';
import { readSession } from '../session/sessionStore';

export type ReferenceRecord = 'moduleSetup' | 'attributeSuggestions' | 'organizationSettings';

export interface CacheEnvelope<T = unknown> {
  cachedAt: string;
  data: T;
}

/** Where the caches live; tests hand in their own database and storage. */
export interface ReferenceCacheOptions {
  platform?: Platform;
  area?: SettingsArea;
}

export interface Workspace {
  orgId: string;
  moduleCode: string;
}

const keyNames: Record<ReferenceRecord, { meta: string; local: string }> = {
  moduleSetup: { meta: 'module_setup', local: 'tavorin_module_setup' },
  attributeSuggestions: { meta: 'attribute_suggestions', local: 'tavorin_attribute_suggestions' },
  organizationSettings: { meta: 'org_settings', local: 'tavorin_org_settings' },
};

export function metaStoreKey(record: ReferenceRecord, { orgId, moduleCode }: Workspace): string {
  return `${keyNames[record].meta}:${orgId}:${moduleCode}`;
}

export function localStorageKey(record: ReferenceRecord, { orgId, moduleCode }: Workspace): string {
  return `${keyNames[record].local}_${orgId}_${moduleCode}`;
}

/** The given workspace, the session's filling in what is not given; null without one. */
export function workspaceOf(orgId?: string | null, moduleCode?: string | null): Workspace | null {
  const session = !orgId || !moduleCode ? readSession() : null;
  const workspace = { orgId: orgId || session?.storeId || '', moduleCode: moduleCode || session?.moduleCode || '' };
  return workspace.orgId && workspace.moduleCode ? workspace : null;
}

/** Writes the record's envelope to both places; an absent record is not cached. */
export async function saveReferenceRecord(
  record: ReferenceRecord,
  workspace: Workspace,
  data: unknown,
  { platform: p = platform(), area = webViewSettingsArea() }: ReferenceCacheOptions = {},
): Promise<void> {
  if (data === null || data === undefined) return;
  const envelope: CacheEnvelope = { cachedAt: timeStamp(p), data };
  const text = JSON.stringify(envelope);
  // The web view's copy first: it is the one a failing database cannot take away.
  area.setItem(localStorageKey(record, workspace), text);
  await setMetaValue(metaStoreKey(record, workspace), text, p);
}

/** The cached envelope, or null when nothing readable with a record in it is cached. */
export async function loadReferenceRecord<T = unknown>(
  record: ReferenceRecord,
  workspace: Workspace,
  { platform: p = platform(), area = webViewSettingsArea() }: ReferenceCacheOptions = {},
): Promise<CacheEnvelope<T> | null> {
  const text = (await getMetaValue(metaStoreKey(record, workspace), p)) || area.getItem(localStorageKey(record, workspace));
  if (!text) return null;
  const envelope = readJsonObject(text);
  if (!envelope || envelope.data === undefined || envelope.data === null) return null;
  return { cachedAt: envelope.cachedAt as string, data: envelope.data as T };
}

/** Saves for the given workspace, or the session's; does nothing without a workspace. */
export async function saveForWorkspace(
  record: ReferenceRecord,
  data: unknown,
  orgId?: string | null,
  moduleCode?: string | null,
  options?: ReferenceCacheOptions,
): Promise<void> {
  const workspace = workspaceOf(orgId, moduleCode);
  if (workspace) await saveReferenceRecord(record, workspace, data, options);
}
