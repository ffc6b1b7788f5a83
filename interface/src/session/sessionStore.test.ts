// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { platformWithoutHost, type DurableStorage, type Platform } from '../platform';
import { createFailingCredentials, createMemoryCredentials } from '../platform/testing/memoryCredentials';
import { createMemoryStorage } from '../platform/testing/memoryStorage';
import { A4_PRINTER_KEY, RECEIPT_PRINTER_KEY } from './terminalPrintKeys';
import { createPersistentSettings } from './persistentSettings';
import {
  clearSession,
  clearWorkspace,
  getOrCreateDeviceId,
  hasWorkspace,
  isAllowedRole,
  isGarmentModule,
  isSignedIn,
  isUniversalModule,
  readSession,
  restoreSession,
  sessionState,
  sessionWritesSettled,
  storeRenewedTokens,
  storeSignIn,
  storeWorkspace,
  subscribeToTokenProtection,
  tokensOutliveThisRun,
} from './sessionStore';

const user = { name: 'Asha', user_type: 'org_admin', email: 'asha@example.in' };

function hostPlatform(parts: Partial<Platform>): Platform {
  return { ...platformWithoutHost(), hasHost: true, now: () => 1_767_000_000_000, randomUuid: () => '5f0c2d1e-8a7b-4c3d-9e2f-1a2b3c4d5e6f', ...parts };
}

/** A terminal with a working credential store and durable copy, shared across "restarts". */
function terminal() {
  const secrets = new Map<string, string>();
  const durable = new Map<string, string>();
  const platform = () => hostPlatform({ credentials: createMemoryCredentials(secrets), storage: createMemoryStorage(durable) });
  return {
    secrets,
    durable,
    start: () => restoreSession(platform(), localStorage),
    /** Settles the host writes, then starts again; `lose` models localStorage writes lost in a hard kill. */
    async restart(lose: (storage: Storage) => void = () => undefined) {
      await sessionWritesSettled();
      lose(localStorage);
      await restoreSession(platform(), localStorage);
    },
  };
}

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe('session operations', () => {
  it.each([
    ['a broken user record reads as null, the rest reads normally', async () => {
      storeSignIn('acc-1', 'ref-1', 'org_admin', user);
      storeWorkspace('store-7', 'MG Road', 'POS_GARMENT');
      localStorage.setItem('tavorin_user', '{"name": "Asha"');
      expect(readSession()).toEqual({
        accessToken: 'acc-1', refreshToken: 'ref-1', role: 'org_admin',
        storeId: 'store-7', storeName: 'MG Road', moduleCode: 'POS_GARMENT', user: null,
      });
    }],
    ['sign-in with an empty refresh token keeps the stored one and always clears the workspace', async () => {
      storeSignIn('acc-1', 'ref-1', 'org_admin', user);
      storeWorkspace('store-7', 'MG Road', 'POS_GARMENT');
      storeSignIn('acc-2', '', 'org_user', null);
      expect(readSession()).toMatchObject({ accessToken: 'acc-2', refreshToken: 'ref-1', role: 'org_user', user, storeId: '', moduleCode: '' });
      expect(sessionState(readSession())).toBe('signedInWithoutWorkspace');
    }],
    ['renewed tokens keep role, user and workspace; an empty one keeps its stored value', async () => {
      storeSignIn('acc-1', 'ref-1', 'org_admin', user);
      storeWorkspace('store-7', 'MG Road', 'pos_pharma');
      storeRenewedTokens('acc-2', '');
      expect(readSession()).toMatchObject({ accessToken: 'acc-2', refreshToken: 'ref-1', role: 'org_admin', user, storeId: 'store-7' });
      expect(sessionState(readSession())).toBe('working');
    }],
    ['a workspace chosen with an empty store name leaves none after clearWorkspace', async () => {
      storeWorkspace('store-7', 'MG Road', 'POS_GARMENT');
      clearWorkspace();
      storeWorkspace('store-8', '', 'POS_FOOTWEAR');
      expect(readSession()).toMatchObject({ storeId: 'store-8', storeName: '', moduleCode: 'POS_FOOTWEAR' });
    }],
    ['clearSession signs out and keeps the device id', async () => {
      const deviceId = getOrCreateDeviceId();
      storeSignIn('acc-1', 'ref-1', 'org_admin', user);
      storeWorkspace('store-7', 'MG Road', 'POS_GARMENT');
      clearSession();
      expect(readSession()).toEqual({ accessToken: '', refreshToken: '', role: '', storeId: '', storeName: '', moduleCode: '', user: null });
      expect([isSignedIn(), hasWorkspace()]).toEqual([false, false]);
      expect(getOrCreateDeviceId()).toBe(deviceId);
    }],
  ])('%s', async (_name, check) => {
    await terminal().start();
    await check();
  });

  it.each([
    ['ORG_ADMIN', true], ['org_user', true], [' org_admin', false], ['', false], ['cashier', false],
  ])('role %j allowed: %s', (role, allowed) => {
    expect(isAllowedRole(role)).toBe(allowed);
  });

  it.each([
    ['pos_garment', true, false], ['POS_GARMENT', true, false], [' POS_GARMENT', false, false],
    ['', false, false], [undefined, false, false], ['pos_pharma', false, true], ['POS_COMPUTER_SHOP', false, true],
    ['POS_BAKERY', false, false],
  ])('module code %j: garment %s, universal %s', (code, garment, universal) => {
    expect([isGarmentModule(code), isUniversalModule(code)]).toEqual([garment, universal]);
  });

  it('hasWorkspace needs both the store id and the module code', async () => {
    await terminal().start();
    storeWorkspace('store-7', 'MG Road', '');
    expect(hasWorkspace()).toBe(false);
    storeWorkspace('', '', 'POS_GARMENT');
    expect(hasWorkspace()).toBe(true);
  });
});

describe('where the session is kept', () => {
  it('keeps the tokens only in the credential store and every other value under its name in both storages', async () => {
    const t = terminal();
    await t.start();
    storeSignIn('acc-1', 'ref-1', 'org_admin', user);
    storeWorkspace('store-7', 'MG Road', 'POS_GARMENT');
    const deviceId = getOrCreateDeviceId();
    await sessionWritesSettled();

    expect(Object.fromEntries(t.secrets)).toEqual({ tavorin_access_token: 'acc-1', tavorin_refresh_token: 'ref-1' });
    const settings = {
      tavorin_role: 'org_admin',
      tavorin_user: JSON.stringify(user),
      active_store_id: 'store-7',
      active_store_name: 'MG Road',
      active_module_code: 'POS_GARMENT',
      tavorin_device_id: deviceId,
    };
    expect(Object.fromEntries(t.durable)).toEqual(settings);
    expect({ ...localStorage }).toEqual(settings);

    clearSession();
    await sessionWritesSettled();
    expect(t.secrets.size).toBe(0);
    expect(Object.fromEntries(t.durable)).toEqual({ tavorin_device_id: deviceId });
  });

  it.each([
    ['every localStorage write was lost', (s: Storage) => s.clear(), 'Counter-2'],
    ['localStorage holds an older printer', (s: Storage) => s.setItem(RECEIPT_PRINTER_KEY, 'Counter-1'), 'Counter-2'],
    ['the clearing of a printer was lost', (s: Storage) => s.setItem(A4_PRINTER_KEY, 'Office-A4'), 'Counter-2'],
  ])('restores the terminal\'s printer choice from the durable copy when %s', async (_name, lose, receiptPrinter) => {
    const t = terminal();
    await t.start();
    // Written as the print dialog writes them: the terminal's settings with their durable copy.
    const printing = createPersistentSettings(localStorage, createMemoryStorage(t.durable));
    printing.write(RECEIPT_PRINTER_KEY, 'Counter-1');
    printing.write(A4_PRINTER_KEY, 'Office-A4');
    printing.write(RECEIPT_PRINTER_KEY, receiptPrinter);
    printing.remove(A4_PRINTER_KEY);
    await printing.settled();

    await t.restart(lose);
    const restored = createPersistentSettings(localStorage, createMemoryStorage(t.durable));
    expect([restored.read(RECEIPT_PRINTER_KEY), restored.read(A4_PRINTER_KEY)]).toEqual([receiptPrinter, '']);
  });

  it.each([
    ['every localStorage write was lost', (s: Storage) => s.clear()],
    ['localStorage holds older values', (s: Storage) => {
      s.setItem('active_store_id', 'store-1');
      s.setItem('active_module_code', 'POS_PHARMA');
    }],
  ])('restores the whole session and device id from the durable copy when %s', async (_name, lose) => {
    const t = terminal();
    await t.start();
    const deviceId = getOrCreateDeviceId();
    storeSignIn('acc-1', 'ref-1', 'org_admin', user);
    storeWorkspace('store-7', 'MG Road', 'POS_GARMENT');
    const before = readSession();

    await t.restart(lose);
    expect(readSession()).toEqual(before);
    expect(getOrCreateDeviceId()).toBe(deviceId);
  });

  it('does not bring back a value whose removal localStorage lost', async () => {
    const t = terminal();
    await t.start();
    storeSignIn('acc-1', 'ref-1', 'org_admin', user);
    storeWorkspace('store-7', 'MG Road', 'POS_GARMENT');
    await sessionWritesSettled();
    const stale = { ...localStorage };
    clearWorkspace();

    await t.restart((s) => Object.entries(stale).forEach(([key, value]) => s.setItem(key, value)));
    expect(sessionState(readSession())).toBe('signedInWithoutWorkspace');
  });

  it('sends every write to the host at once, in the order made, without waiting for answers', async () => {
    // The host serves its calls in arrival order; what matters here is that every call has
    // left the page before any answer, so a full load right after a sign-out loses none.
    const arrived: string[] = [];
    const answers: (() => void)[] = [];
    const unanswered = () => new Promise<void>((answer) => answers.push(answer));
    const silentHost: DurableStorage = {
      ...createMemoryStorage(),
      write: (key, value) => { arrived.push(`write ${key}=${value}`); return unanswered(); },
      remove: (key) => { arrived.push(`remove ${key}`); return unanswered(); },
    };
    await restoreSession(hostPlatform({ credentials: createMemoryCredentials(), storage: silentHost }), localStorage);
    storeWorkspace('store-7', 'MG Road', 'POS_GARMENT');
    clearWorkspace();
    expect(arrived).toEqual([
      'write active_store_id=store-7', 'write active_store_name=MG Road', 'write active_module_code=POS_GARMENT',
      'remove active_store_id', 'remove active_store_name', 'remove active_module_code',
    ]);
    let settled = false;
    void sessionWritesSettled().then(() => { settled = true; });
    await new Promise((turn) => setTimeout(turn, 0));
    expect(settled).toBe(false);
    answers.forEach((answer) => answer());
    await sessionWritesSettled();
  });

  it('keeps localStorage as it is when the durable copy cannot be read', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    localStorage.setItem('active_store_id', 'store-7');
    const unreadable: DurableStorage = { ...createMemoryStorage(), readAll: () => Promise.reject(new Error('disk gone')) };
    await restoreSession(hostPlatform({ storage: unreadable }), localStorage);
    expect(readSession().storeId).toBe('store-7');
  });

  it('survives a restart with the device id created before sign-in and after sign-out', async () => {
    const t = terminal();
    await t.start();
    const deviceId = getOrCreateDeviceId();
    await t.restart((s) => s.clear());
    clearSession();
    await t.restart((s) => s.clear());
    expect(getOrCreateDeviceId()).toBe(deviceId);
  });

  it('makes the device id from the time and a random fraction when there is no UUID source', async () => {
    await restoreSession(hostPlatform({ randomUuid: () => { throw new Error('no crypto'); } }), localStorage);
    expect(getOrCreateDeviceId()).toMatch(/^1767000000000-0\.\d+$/);
  });
});

describe('without a protected credential store', () => {
  it.each([
    ['the credential store fails', createFailingCredentials()],
    ['there is no host', null],
  ])('keeps the tokens in memory for this run only when %s', async (_name, credentials) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const durable = new Map<string, string>();
    const start = () => restoreSession(hostPlatform({ credentials, storage: createMemoryStorage(durable) }), localStorage);
    await start();
    // With no sign-in stored the start does not wait for the store's answer.
    await vi.waitFor(() => expect(tokensOutliveThisRun()).toBe(false));

    storeSignIn('acc-1', 'ref-1', 'org_admin', user);
    expect(readSession()).toMatchObject({ accessToken: 'acc-1', refreshToken: 'ref-1' });
    await sessionWritesSettled();
    const everything = JSON.stringify([...durable, ...Object.entries(localStorage)]);
    expect(everything).not.toMatch(/acc-1|ref-1/);

    await start();
    expect(readSession()).toMatchObject({ accessToken: '', role: 'org_admin' });
  });

  it('stops using a credential store that fails a write, tells its listeners and keeps the tokens', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const credentials = { ...createMemoryCredentials(), write: () => Promise.reject(new Error('keyring locked')) };
    await restoreSession(hostPlatform({ credentials, storage: createMemoryStorage() }), localStorage);
    const changed = vi.fn();
    subscribeToTokenProtection(changed);
    expect(tokensOutliveThisRun()).toBe(true);

    storeSignIn('secret-acc', 'secret-ref', 'org_admin', user);
    await sessionWritesSettled();
    expect(tokensOutliveThisRun()).toBe(false);
    expect(changed).toHaveBeenCalledTimes(1);
    expect(readSession().accessToken).toBe('secret-acc');
    expect(JSON.stringify(warn.mock.calls)).not.toMatch(/secret-/);
  });
});

describe('a start with no sign-in stored', () => {
  it('is signed out at once, without waiting on the credential store, and learns later that the store does not work', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    let fail: (failure: Error) => void = () => undefined;
    const answer = new Promise<string | null>((_resolve, reject) => { fail = reject; });
    const slowStore = { ...createMemoryCredentials(), read: () => answer };
    await restoreSession(hostPlatform({ credentials: slowStore, storage: createMemoryStorage() }), localStorage);
    expect(sessionState(readSession())).toBe('signedOut');
    expect(tokensOutliveThisRun()).toBe(true);

    const changed = vi.fn();
    subscribeToTokenProtection(changed);
    fail(new Error('no protected store available'));
    await vi.waitFor(() => expect(tokensOutliveThisRun()).toBe(false));
    expect(changed).toHaveBeenCalledTimes(1);
  });

  it('does not take up tokens left in the store by a sign-in no longer stored, and writes the next sign-in through', async () => {
    const t = terminal();
    t.secrets.set('tavorin_access_token', 'left-behind');
    await t.start();
    expect(readSession()).toMatchObject({ accessToken: '', role: '' });

    storeSignIn('acc-2', 'ref-2', 'org_user', user);
    await t.restart((s) => s.clear());
    expect(readSession()).toMatchObject({ accessToken: 'acc-2', refreshToken: 'ref-2', role: 'org_user' });
    expect(tokensOutliveThisRun()).toBe(true);
  });
});
