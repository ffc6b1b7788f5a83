// The interface's frame in the real window: where each path leads in each session state, the
// error screen, page scrolling, the theme, and a session that must outlive a hard kill.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startDisplay } from '../lib/display.mjs';
import {
  billingScreen,
  clickButton,
  durableSettings,
  failWhileDisplayed,
  reloadAt,
  sessionSettingNames,
  shownSession,
  signIn,
  storedTokens,
  textOf,
  useWorkspace,
  waitForScreen,
  waitForSessionStored,
} from '../lib/screens.mjs';
import { demoPassword, startService } from '../lib/service.mjs';
import { dataDirectory, makeHome, startTerminal } from '../lib/terminal.mjs';
import { filesUnder, holdsText } from '../lib/storedText.mjs';

const noProtectedStoreNotice = 'No protected credential store is available: your sign-in lasts only until the app closes.';

// Demo accounts of the local billing service; each terminal signs in with its own, since a
// second desktop terminal on the same account would be asked to replace the first one's session.
const cashier = { email: 'cashier@demo.tavorin.test', password: demoPassword };
const owner = { email: 'owner@demo.tavorin.test', password: demoPassword };
const solo = { email: 'solo@demo.tavorin.test', password: demoPassword };
const uuidV4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const fashionHouse = 'Mehta Fashion House, MG Road';
const garmentStore = { storeName: fashionHouse, moduleLabel: 'Garments & Apparel' };

/** The service's id of a store of the signed-in organisation. */
async function storeIdOf(apiBaseUrl, accessToken, name) {
  const response = await fetch(`${apiBaseUrl}/workspaces/mine`, { headers: { Authorization: `Bearer ${accessToken}` } });
  return String((await response.json()).stores.find((store) => store.name === name).id);
}

const screens = {
  'signed out': ['Tavorin', '/login'],
  'signed in without workspace': ['Tavorin', '/workspace'],
  working: ['Tavorin', '/billing'],
};

/** Brings the shared terminal into a session state through the screens, ready for a reload. */
async function arrange(page, state) {
  await reloadAt(page, '/');
  const landing = await page.waitForFunction(
    () => ['/login', '/workspace', '/billing'].includes(location.pathname) && document.querySelector('h1') && location.pathname,
    { timeout: 15000 },
  );
  if ((await landing.jsonValue()) !== '/login') {
    await clickButton(page, 'Logout');
    await waitForScreen(page, 'Tavorin', '/login');
  }
  if (state === 'signed out') return waitForSessionStored(page);
  await signIn(page, cashier);
  if (state === 'signed in without workspace') return waitForSessionStored(page);
  await useWorkspace(page, garmentStore);
  await waitForScreen(page, 'Tavorin', '/billing');
  await waitForSessionStored(page);
}

/** The session as the host keeps it: both tokens and the durable settings. */
async function hostSession(page) {
  const durable = await durableSettings(page);
  const settings = Object.fromEntries(sessionSettingNames.filter((name) => name in durable).map((name) => [name, durable[name]]));
  return { tokens: await storedTokens(page), settings };
}

/** Whether the notice about a missing credential store shows now. */
function noticeShown(page) {
  return page.evaluate((text) => document.body.innerText.includes(text), noProtectedStoreNotice);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** The session settings in the host's durable copy, read from its file while the terminal is down. */
function durableValues(home) {
  const file = path.join(dataDirectory(home), 'tavorin_state.db');
  const rows = execFileSync('sqlite3', ['-json', file, 'SELECT key, value FROM stored_values']).toString();
  const values = Object.fromEntries((rows.trim() ? JSON.parse(rows) : []).map(({ key, value }) => [key, value]));
  return Object.fromEntries(sessionSettingNames.filter((name) => name in values).map((name) => [name, values[name]]));
}

/** Files under the home that hold this text as it would be stored (UTF-8 or UTF-16). */
function filesHolding(home, text) {
  return filesUnder(home).filter((file) => holdsText(fs.readFileSync(file), text));
}

describe('interface shell with a protected credential store', () => {
  let display;
  let service;
  let home;
  let terminal;

  before(async () => {
    display = await startDisplay();
    service = await startService();
    home = makeHome();
    terminal = await startTerminal({ display, home, apiBaseUrl: service.apiBaseUrl, keyring: true });
  });
  after(async () => {
    await terminal?.stop();
    await service?.stop();
    await display?.stop();
    if (home) fs.rmSync(home, { recursive: true, force: true });
  });

  it('opens an empty session on the sign-in screen at "/login"', async () => {
    const { page } = terminal;
    await waitForScreen(page, 'Tavorin', '/login');
    const { tokens, settings } = await hostSession(page);
    assert.deepEqual(tokens, { accessToken: null, refreshToken: null });
    assert.deepEqual(Object.keys(settings).filter((name) => name !== 'tavorin_device_id'), []);
    assert.equal(await noticeShown(page), false);
  });

  it('signs in with a new device id, enters a garment workspace at "/billing" and stays there on reload', async () => {
    const { page } = terminal;
    await arrange(page, 'signed out');
    await signIn(page, cashier);
    await waitForScreen(page, 'Tavorin', '/workspace');
    assert.equal(await textOf(page, 'header-subtitle'), 'Desktop billing terminal');
    assert.equal((await durableSettings(page)).tavorin_role, 'org_user');
    assert.match((await durableSettings(page)).tavorin_device_id, uuidV4);
    await useWorkspace(page, garmentStore);
    const working = { 'session-state': 'working', role: 'org_user', user: 'Priya', store: fashionHouse, module: 'POS_GARMENT' };
    await waitForScreen(page, 'Tavorin', '/billing');
    assert.deepEqual(await shownSession(page), working);
    assert.equal(await billingScreen(page), 'garment');
    assert.equal(await textOf(page, 'header-subtitle'), `${fashionHouse} · Garments & Apparel`);

    await waitForSessionStored(page);
    await page.reload({ waitUntil: 'load' });
    await waitForScreen(page, 'Tavorin', '/billing');
    assert.deepEqual(await shownSession(page), working);
    assert.equal(await billingScreen(page), 'garment');
  });

  it('opens the billing screen of the module after "Switch store"', async () => {
    const { page } = terminal;
    await arrange(page, 'working');
    let inUse = await textOf(page, 'header-subtitle');
    for (const [storeName, moduleLabel, screen] of [
      ['Sanjeevani Medicals', 'Pharma POS', 'universal'],
      [fashionHouse, 'Footwear POS', 'universal'],
      [fashionHouse, 'Garments & Apparel', 'garment'],
    ]) {
      await clickButton(page, 'Switch store');
      await waitForScreen(page, 'Tavorin', '/workspace');
      // The workspace in use stays until another is chosen, so billing never stops on the way.
      assert.equal(await textOf(page, 'header-subtitle'), inUse);
      await useWorkspace(page, { storeName, moduleLabel });
      await waitForScreen(page, 'Tavorin', '/billing');
      assert.equal(await billingScreen(page), screen, moduleLabel);
      inUse = `${storeName} · ${moduleLabel}`;
      assert.equal(await textOf(page, 'header-subtitle'), inUse);
    }
  });

  it('sends each path loaded afresh to the screen of the session state, replacing the history entry', async () => {
    const { page } = terminal;
    const cases = [
      ['signed out', '/', 'signed out'],
      ['signed out', '/no/such/screen', 'signed out'],
      ['signed out', '/workspace', 'signed out'],
      ['signed out', '/billing', 'signed out'],
      ['signed in without workspace', '/', 'signed in without workspace'],
      ['signed in without workspace', '/index.html', 'signed in without workspace'],
      ['signed in without workspace', '/billing', 'signed in without workspace'],
      ['signed in without workspace', '/login', 'signed out'],
      ['working', '/', 'working'],
      ['working', '/no/such/screen', 'working'],
      ['working', '/billing/extra', 'working'],
      ['working', '/login', 'signed out'],
    ];
    let arranged = null;
    for (const [state, start, screenOf] of cases) {
      if (state !== arranged) await arrange(page, state);
      arranged = state;
      const [heading, landing] = screens[screenOf];
      const stored = await hostSession(page);
      await page.evaluate((p) => history.pushState(null, '', p), start);
      const entries = await page.evaluate(() => history.length);
      // At its cap of 50 the history drops old entries, and an added one would not show.
      assert.ok(entries < 50, 'history below its cap');
      await page.reload({ waitUntil: 'load' });
      await waitForScreen(page, heading, landing);
      // The sign-in screen shows even with a token, and leaves the session as it was.
      if (landing === '/billing') assert.equal((await shownSession(page))['session-state'], state, `${state} at ${start}`);
      assert.deepEqual(await hostSession(page), stored, `${state} at ${start}: session`);
      assert.equal(await page.evaluate(() => history.length), entries, `${state} at ${start}: history`);
    }
  });

  it('replaces a screen that fails while displayed by the error screen, and "Reload app" brings billing back', async () => {
    const { page } = terminal;
    await arrange(page, 'working');
    const logged = terminal.log.length;
    await failWhileDisplayed(page, 'garment-billing-screen', 'The billing screen failed while it was displayed.');
    await waitForScreen(page, 'Something went wrong', '/billing');
    const screen = await page.evaluate(() => {
      const card = document.querySelector('h1').closest('.MuiCard-root');
      return {
        alert: document.querySelector('[role="alert"]')?.textContent,
        radius: getComputedStyle(card).borderRadius,
        width: card.getBoundingClientRect().width,
        billing: Boolean(document.querySelector('[data-testid="garment-billing-screen"]')),
      };
    });
    assert.deepEqual(screen, { alert: 'The billing screen failed while it was displayed.', radius: '36px', width: 560, billing: false });
    // The host forwards the developer log to stderr a moment after the page wrote it.
    const crash = () => terminal.log.slice(logged).join('');
    for (let i = 0; i < 50 && !crash().includes('Desktop app crashed:'); i += 1) await sleep(100);
    assert.match(crash(), /interface error: Desktop app crashed: .*The billing screen failed while it was displayed\. at \/billing/);

    await clickButton(page, 'Reload app');
    await waitForScreen(page, 'Tavorin', '/billing');
    assert.equal(await billingScreen(page), 'garment');
  });

  it('keeps "/billing" at the window height while other paths scroll', async () => {
    const { page } = terminal;
    await arrange(page, 'working');
    for (const [at, heading, scrolled] of [
      ['/billing', 'Tavorin', 0],
      ['/login', 'Tavorin', 1000],
    ]) {
      await reloadAt(page, at);
      await waitForScreen(page, heading, at);
      const scrollY = await page.evaluate(() => {
        const tall = document.createElement('div');
        tall.style.height = '3000px';
        document.querySelector('[data-testid="root-container"]').append(tall);
        window.scrollTo(0, 1000);
        const moved = window.scrollY;
        tall.remove();
        return moved;
      });
      assert.equal(scrollY, scrolled, at);
    }
  });

  it('draws the page background and the filled primary button of the theme', async () => {
    const { page } = terminal;
    await arrange(page, 'signed out');
    const body = await page.evaluate(() => {
      const style = getComputedStyle(document.body);
      return { color: style.backgroundColor, image: style.backgroundImage };
    });
    assert.equal(body.color, 'rgb(238, 242, 247)');
    assert.equal(
      body.image,
      'radial-gradient(circle at left top, rgba(99, 102, 241, 0.06), rgba(0, 0, 0, 0) 28%), '
        + 'radial-gradient(circle at right top, rgba(14, 165, 233, 0.05), rgba(0, 0, 0, 0) 24%)',
    );
    const button = (await page.waitForFunction(
      () => [...document.querySelectorAll('button')].find((b) => b.textContent === 'Sign in'),
    )).asElement();
    const image = () => button.evaluate((b) => getComputedStyle(b).backgroundImage);
    assert.equal(await image(), 'linear-gradient(135deg, rgb(79, 70, 229) 0%, rgb(99, 102, 241) 100%)');
    await button.hover();
    assert.equal(await image(), 'linear-gradient(135deg, rgb(67, 56, 202) 0%, rgb(79, 70, 229) 100%)');
    await page.mouse.move(0, 0);
  });

  // A failed token renewal signs out and loads "/login" at once, in the same step.
  it('forgets the whole session when a sign-out is followed at once by a full load of "/login"', async () => {
    const { page } = terminal;
    await arrange(page, 'working');
    await Promise.all([
      page.waitForNavigation({ waitUntil: 'load' }),
      page.evaluate(() => {
        document.querySelector('button[aria-label="Logout"]').click();
        location.assign('/login');
      }),
    ]);
    await waitForScreen(page, 'Tavorin', '/login');
    const { tokens, settings: { tavorin_device_id: deviceId, ...kept } } = await hostSession(page);
    assert.deepEqual({ tokens, kept }, { tokens: { accessToken: null, refreshToken: null }, kept: {} });
    assert.deepEqual(await page.evaluate((names) => names.filter((name) => localStorage.getItem(name) !== null), sessionSettingNames),
      ['tavorin_device_id']);
    assert.match(deviceId, uuidV4);
    // The next start goes by what the host restored: signed out.
    await reloadAt(page, '/');
    await waitForScreen(page, 'Tavorin', '/login');
  });
});

describe('session across a hard kill', () => {
  let display;
  let service;
  const homes = [];
  let terminal;

  before(async () => {
    display = await startDisplay();
    service = await startService();
  });
  after(async () => {
    await terminal?.stop();
    await service?.stop();
    await display?.stop();
    for (const home of homes) fs.rmSync(home, { recursive: true, force: true });
  });

  const freshHome = () => {
    const home = makeHome();
    homes.push(home);
    return home;
  };
  const start = (home, keyring) => startTerminal({ display, home, apiBaseUrl: service.apiBaseUrl, keyring });
  /** A kill -9 one second after the last step: well inside the web view's lazy storage commit. */
  const killSoon = async () => {
    await sleep(1000);
    await terminal.kill();
  };

  it('with a protected store, starts again with every value stored a second before the kill', async () => {
    const home = freshHome();
    terminal = await start(home, true);
    const issued = await signIn(terminal.page, cashier);
    await useWorkspace(terminal.page, garmentStore);
    await waitForScreen(terminal.page, 'Tavorin', '/billing');
    const deviceId = (await durableSettings(terminal.page)).tavorin_device_id;
    await killSoon();

    const { tavorin_user: user, ...values } = durableValues(home);
    assert.deepEqual(values, {
      tavorin_role: 'org_user',
      active_store_id: await storeIdOf(service.apiBaseUrl, issued.accessToken, fashionHouse),
      active_store_name: fashionHouse,
      active_module_code: 'POS_GARMENT',
      tavorin_device_id: deviceId,
    });
    const { name, email } = JSON.parse(user);
    assert.deepEqual({ name, email }, { name: 'Priya', email: cashier.email });
    // The tokens live in the keyring only, never in the clear anywhere in the home.
    assert.ok(issued.accessToken && issued.refreshToken, 'the service issued both tokens');
    assert.deepEqual(filesHolding(home, issued.accessToken), []);
    assert.deepEqual(filesHolding(home, issued.refreshToken), []);

    terminal = await start(home, true);
    const { page } = terminal;
    await waitForScreen(page, 'Tavorin', '/billing');
    assert.deepEqual(await shownSession(page), {
      'session-state': 'working', role: 'org_user', user: 'Priya', store: fashionHouse, module: 'POS_GARMENT',
    });
    assert.deepEqual(await storedTokens(page), issued);
    const stored = await page.evaluate((names) => Object.fromEntries(
      names.map((name) => [name, localStorage.getItem(name)])), sessionSettingNames);
    assert.deepEqual(stored, durableValues(home));

    // "Switch store" keeps the workspace until another is chosen: a start after a kill on the
    // workspace screen bills on in the workspace still in use.
    await clickButton(page, 'Switch store');
    await waitForScreen(page, 'Tavorin', '/workspace');
    await killSoon();

    terminal = await start(home, true);
    await waitForScreen(terminal.page, 'Tavorin', '/billing');
    const kept = await durableSettings(terminal.page);
    assert.deepEqual([kept.tavorin_role, kept.active_store_id, kept.active_module_code], ['org_user', values.active_store_id, 'POS_GARMENT']);
    await terminal.stop();
  });

  it('keeps the device id created a second before the kill, and after a sign-out', async () => {
    const home = freshHome();
    terminal = await start(home, true);
    // The first sign-in makes the device id.
    await signIn(terminal.page, solo);
    const deviceId = (await durableSettings(terminal.page)).tavorin_device_id;
    assert.match(deviceId, uuidV4);
    await killSoon();

    terminal = await start(home, true);
    const { page } = terminal;
    // The organisation's only workspace was chosen by itself, before or after the kill.
    await waitForScreen(page, 'Tavorin', '/billing');
    assert.equal((await durableSettings(page)).tavorin_device_id, deviceId);
    await clickButton(page, 'Logout');
    await waitForScreen(page, 'Tavorin', '/login');
    await waitForSessionStored(page);
    assert.equal((await durableSettings(page)).tavorin_device_id, deviceId);
    // The service still counts this terminal's session as live: only the same device id signs
    // in again without being asked to replace a session on another terminal.
    await signIn(page, solo);
    assert.equal((await durableSettings(page)).tavorin_device_id, deviceId);
    await terminal.stop();
  });

  it('without a protected store, says so and is signed out after the kill, keeping workspace and device id', async () => {
    const home = freshHome();
    terminal = await start(home, false);
    let page = terminal.page;
    await page.waitForFunction((text) => document.body.innerText.includes(text), { timeout: 15000 }, noProtectedStoreNotice);
    const issued = await signIn(page, owner);
    const deviceId = (await durableSettings(page)).tavorin_device_id;
    await useWorkspace(page, garmentStore);
    await waitForScreen(page, 'Tavorin', '/billing');
    assert.equal((await shownSession(page))['session-state'], 'working');
    await killSoon();
    assert.ok(issued.accessToken && issued.refreshToken, 'the service issued both tokens');
    assert.deepEqual(filesHolding(home, issued.accessToken), []);
    assert.deepEqual(filesHolding(home, issued.refreshToken), []);

    terminal = await start(home, false);
    page = terminal.page;
    // Signed out: the start goes through "/" to the sign-in page.
    await waitForScreen(page, 'Tavorin', '/login');
    const { active_store_name: store, active_module_code: module, tavorin_device_id: keptDeviceId } = await durableSettings(page);
    assert.deepEqual([store, module, keptDeviceId], [fashionHouse, 'POS_GARMENT', deviceId]);
    await page.waitForFunction((text) => document.body.innerText.includes(text), { timeout: 15000 }, noProtectedStoreNotice);
    await terminal.stop();
  });
});
