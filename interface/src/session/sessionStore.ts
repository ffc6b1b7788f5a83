// Who is signed in, under which workspace the terminal bills, and the terminal's own device
// id. Reads are synchronous and nothing caches their result, so a change here governs the
// next request, search, save or route decision. `restoreSession` runs once at start, before
// the first read.
import { platform, type Platform } from '../platform';
import { TERMINAL_PRINT_KEYS } from './terminalPrintKeys';
import {
  createPersistentSettings,
  restoreDurableCopy,
  webViewSettingsArea,
  type PersistentSettings,
  type SettingsArea,
} from './persistentSettings';
import {
  sessionHasWorkspace,
  sessionIsSignedIn,
  type SessionRecord,
  type SessionUser,
} from './sessionRules';
import { memoryTokenVault, startOpeningTokenVault, type TokenVault } from './tokenVault';

export * from './sessionRules';

export const storageNames = {
  accessToken: 'tavorin_access_token',
  refreshToken: 'tavorin_refresh_token',
  role: 'tavorin_role',
  user: 'tavorin_user',
  storeId: 'active_store_id',
  storeName: 'active_store_name',
  moduleCode: 'active_module_code',
  deviceId: 'tavorin_device_id',
} as const;

const tokenNames = [storageNames.accessToken, storageNames.refreshToken];
const workspaceNames = [storageNames.storeId, storageNames.storeName, storageNames.moduleCode];
const settingNames = [storageNames.role, storageNames.user, ...workspaceNames, storageNames.deviceId, ...TERMINAL_PRINT_KEYS];

type IdSource = Pick<Platform, 'now' | 'randomUuid'>;

interface SessionBackend {
  settings: PersistentSettings;
  tokens: TokenVault;
  ids: IdSource;
}

let backend: SessionBackend | null = null;

// Until start-up has restored the stored session, reads see the web view's storage and no tokens.
function current(): SessionBackend {
  backend ??= {
    settings: createPersistentSettings(webViewSettingsArea(), null),
    tokens: memoryTokenVault(),
    ids: platform(),
  };
  return backend;
}

/**
 * Reads the tokens once and brings the settings in line with their durable copy. Never fails.
 * The tokens are waited for only when a sign-in is stored: without one the terminal starts
 * signed out, and its sign-in page does not wait on a credential store that may take seconds
 * to answer that it is not there (a keyring that is locked or was never set up).
 */
export async function restoreSession(from: Platform = platform(), area: SettingsArea = webViewSettingsArea()): Promise<void> {
  // The settings are asked for first: the host answers them from its own file, the tokens from
  // the platform's store.
  const restoring = restoreDurableCopy(area, from.storage, settingNames);
  const opening = startOpeningTokenVault(from.credentials, tokenNames);
  await restoring;
  const settings = createPersistentSettings(area, from.storage);
  const signInStored = settings.read(storageNames.role) !== '' || settings.read(storageNames.user) !== '';
  const tokens = signInStored ? await opening.restored() : opening.withoutRestoring();
  backend = { settings, tokens, ids: from };
}

/** Resolves once every write made so far has reached the host (or failed there). */
export async function sessionWritesSettled(): Promise<void> {
  const { settings, tokens } = current();
  await Promise.all([settings.settled(), tokens.settled()]);
}

/** False when there is no protected credential store and the sign-in ends with this run. */
export function tokensOutliveThisRun(): boolean {
  return current().tokens.isProtected();
}

export function subscribeToTokenProtection(listener: () => void): () => void {
  return current().tokens.subscribe(listener);
}

function decodeUser(text: string): SessionUser | null {
  if (text === '') return null;
  try {
    const user: unknown = JSON.parse(text);
    return typeof user === 'object' && user !== null && !Array.isArray(user) ? (user as SessionUser) : null;
  } catch {
    return null;
  }
}

export function readSession(): SessionRecord {
  const { settings, tokens } = current();
  return {
    accessToken: tokens.read(storageNames.accessToken),
    refreshToken: tokens.read(storageNames.refreshToken),
    role: settings.read(storageNames.role),
    storeId: settings.read(storageNames.storeId),
    storeName: settings.read(storageNames.storeName),
    moduleCode: settings.read(storageNames.moduleCode),
    user: decodeUser(settings.read(storageNames.user)),
  };
}

type Text = string | null | undefined;

// Absent and empty mean the same: an empty argument leaves the stored value as it was.
function writeTokens(accessToken: Text, refreshToken: Text): void {
  const { tokens } = current();
  if (accessToken) tokens.write(storageNames.accessToken, accessToken);
  if (refreshToken) tokens.write(storageNames.refreshToken, refreshToken);
}

function writeSetting(name: string, value: Text): void {
  if (value) current().settings.write(name, value);
}

export function storeSignIn(accessToken: Text, refreshToken: Text, role: Text, user: SessionUser | null | undefined): void {
  writeTokens(accessToken, refreshToken);
  writeSetting(storageNames.role, role);
  if (user) writeSetting(storageNames.user, JSON.stringify(user));
  clearWorkspace();
}

export function storeRenewedTokens(accessToken: Text, refreshToken: Text): void {
  writeTokens(accessToken, refreshToken);
}

export function storeWorkspace(storeId: Text, storeName: Text, moduleCode: Text): void {
  writeSetting(storageNames.storeId, storeId);
  writeSetting(storageNames.storeName, storeName);
  writeSetting(storageNames.moduleCode, moduleCode);
}

export function clearWorkspace(): void {
  const { settings } = current();
  workspaceNames.forEach((name) => settings.remove(name));
}

/** Signs out. The device id stays: one installation keeps one identity for every user. */
export function clearSession(): void {
  const { settings, tokens } = current();
  tokenNames.forEach((name) => tokens.remove(name));
  settings.remove(storageNames.role);
  settings.remove(storageNames.user);
  clearWorkspace();
}

export function isSignedIn(): boolean {
  return sessionIsSignedIn(readSession());
}

export function hasWorkspace(): boolean {
  return sessionHasWorkspace(readSession());
}

function newDeviceId(ids: IdSource): string {
  try {
    return ids.randomUuid();
  } catch {
    return `${ids.now()}-${Math.random()}`;
  }
}

export function getOrCreateDeviceId(): string {
  const { settings, ids } = current();
  const stored = settings.read(storageNames.deviceId);
  if (stored) return stored;
  const created = newDeviceId(ids);
  settings.write(storageNames.deviceId, created);
  return created;
}
