// The desktop host in a real window: identity, size limits, stored documents by path, a round
// trip through the bridge and the system print dialog. It runs as installed: its settings file
// names the billing service and allows no override, while the environment names another.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { startDisplay } from '../lib/display.mjs';
import { bridgeCall } from '../lib/screens.mjs';
import { startTerminal } from '../lib/terminal.mjs';

const installedApi = 'http://127.0.0.1:9/api';
const environmentApi = 'https://billing.attacker.test/api';

describe('desktop host', () => {
  let display;
  let terminal;

  before(async () => {
    display = await startDisplay();
    terminal = await startTerminal({ display, settings: { apiBaseUrl: installedApi }, apiBaseUrl: environmentApi });
  });
  after(async () => {
    await terminal?.stop();
    await display?.stop();
    if (terminal) fs.rmSync(terminal.home, { recursive: true, force: true });
  });

  it('opens one window titled Tavorin with a 1280 x 800 web view', async () => {
    const { page } = terminal;
    assert.equal(await page.title(), 'Tavorin');
    const windowId = await terminal.windowId();
    assert.equal(await display.xdotool('getwindowname', windowId), 'Tavorin');
    const size = await page.evaluate(() => [window.innerWidth, window.innerHeight]);
    assert.deepEqual(size, [1280, 800]);
  });

  it('serves the main document at "/" with the page icon, one module script and the mount element', async () => {
    const { page } = terminal;
    const document = await page.evaluate(() => ({
      path: location.pathname,
      lang: document.documentElement.lang,
      icon: document.querySelector('link[rel="icon"]')?.getAttribute('href'),
      scripts: [...document.querySelectorAll('script[type="module"]')].map((s) => s.getAttribute('src')),
      root: Boolean(document.getElementById('root')),
    }));
    assert.equal(document.lang, 'en');
    assert.equal(document.icon, '/favicon.png');
    assert.equal(document.scripts.length, 1);
    assert.match(document.scripts[0], /^\/assets\/index-[\w-]+\.js$/);
    assert.ok(document.root);
    const favicon = await page.evaluate(async () => {
      const image = new Image();
      image.src = '/favicon.png';
      await image.decode();
      return [image.naturalWidth, image.naturalHeight];
    });
    assert.deepEqual(favicon, [879, 874]);
  });

  it('answers every path that names no stored document with the main document, also on reload', async () => {
    const { page } = terminal;
    const served = await page.evaluate(() => Promise.all(['/no/such/route', '/billing', '/login.html', '/assets/missing.js'].map((path) =>
      new Promise((resolve) => {
        const request = new XMLHttpRequest();
        request.open('GET', path);
        request.onload = () => resolve(request.responseText);
        request.onerror = () => resolve('failed');
        request.send();
      }))));
    for (const text of served) {
      assert.match(text, /<title>Tavorin<\/title>/);
      assert.match(text, /<div id="root"><\/div>/);
    }
    const path = await page.evaluate(() => location.pathname);
    await page.reload({ waitUntil: 'load' });
    assert.equal(await page.evaluate(() => location.pathname), path);
    assert.ok(await page.waitForFunction(() => document.getElementById('root')?.childElementCount > 0));
  });

  it('refuses navigation away from the interface', async () => {
    const { page } = terminal;
    // Signed out, the interface settles on the sign-in route.
    await page.waitForFunction(() => location.pathname === '/login');
    const before = await page.evaluate(() => location.href);
    await page.evaluate(() => { location.href = 'http://127.0.0.1:9/elsewhere'; });
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await page.evaluate(() => location.href), before);
  });

  it('declares a minimum size of 1024 x 700 and no maximum to the window manager', async () => {
    // The test display runs no window manager, so the limit is read where one would enforce it.
    const hints = await display.run('xprop', '-id', await terminal.windowId(), 'WM_NORMAL_HINTS');
    assert.match(hints, /program specified minimum size: 1024 by 700/);
    assert.doesNotMatch(hints, /maximum size/);
  });

  it('answers calls through the bridge, and "not allowed" outside the grants', async () => {
    const { page } = terminal;
    const answers = await page.evaluate(async () => {
      const bridge = await window.__tavorinBridge;
      let next = 1000;
      const call = (service, operation, args) => new Promise((resolve) => {
        const id = next++;
        bridge.answered.connect((callId, ok, payload) => { if (callId === id) resolve({ ok, payload }); });
        bridge.invoke(id, service, operation, JSON.stringify(args));
      });
      return {
        open: await call('sql', 'open', { database: 'sqlite:tavorin_offline.db' }),
        select: await call('sql', 'select', { database: 'sqlite:tavorin_offline.db', statement: 'SELECT 1 + 1 AS two, ? AS t', values: ['x'] }),
        refused: await call('window', 'close', {}),
        outside: await call('sql', 'open', { database: 'sqlite:../outside.db' }),
        attach: await call('sql', 'execute', { database: 'sqlite:tavorin_offline.db', statement: "ATTACH DATABASE '/tmp/tavorin-attached.db' AS other", values: [] }),
        pragma: await call('sql', 'execute', { database: 'sqlite:tavorin_offline.db', statement: 'PRAGMA journal_mode=DELETE', values: [] }),
      };
    });
    assert.deepEqual(answers.open, { ok: true, payload: '"sqlite:tavorin_offline.db"' });
    assert.deepEqual(answers.select, { ok: true, payload: '[{"t":"x","two":2}]' });
    assert.equal(answers.refused.ok, false);
    assert.match(answers.refused.payload, /not allowed/);
    assert.equal(answers.outside.ok, false);
    assert.deepEqual(answers.attach, { ok: false, payload: 'not allowed on the offline database: ATTACH or VACUUM INTO (another database file)' });
    assert.deepEqual(answers.pragma, { ok: false, payload: 'not allowed on the offline database: PRAGMA journal_mode' });
  });

  it('talks to the service its settings file names, and an environment variable the file does not allow reaches nothing', async () => {
    const { page } = terminal;
    assert.equal(await page.evaluate(() => window.__tavorinHost.apiBaseUrl), installedApi);
    const request = { method: 'GET', url: `${environmentApi}/workspaces/mine`, headers: [] };
    assert.deepEqual(await bridgeCall(page, 'http', 'startRequest', { request }),
      { ok: false, payload: 'URL not allowed by the HTTP allow-list' });
    assert.match(terminal.log.join(''), /TAVORIN_API_BASE_URL is ignored/);
  });

  it('lists the installed printers, and prints only on an installed printer and a page a printer takes', async () => {
    const { page } = terminal;
    const list = await bridgeCall(page, 'printer', 'list');
    assert.equal(list.ok, true);
    assert.ok(Array.isArray(list.payload.printers));
    assert.equal(typeof list.payload.defaultPrinter, 'string');
    const unknown = await bridgeCall(page, 'printer', 'print', { pageWidthMm: 80, pageHeightMm: 120, printerName: 'No Such Printer' });
    assert.deepEqual(unknown, { ok: false, payload: 'The printer "No Such Printer" is not installed.' });
    const tiny = await bridgeCall(page, 'printer', 'print', { pageWidthMm: 5, pageHeightMm: 120 });
    assert.deepEqual(tiny, { ok: false, payload: 'the page size is not one a printer takes' });
  });

  it('prints through the bridge on a page the size of the paper, asking with the system print dialog first when told to', async () => {
    const { page } = terminal;
    const answer = bridgeCall(page, 'printer', 'print', { pageWidthMm: 80, pageHeightMm: 120, showDialog: true });
    await terminal.answerDialog('^Print$', 'Escape');
    assert.deepEqual(await answer, { ok: true, payload: { printed: false } });
  });

  it('answers window.print() with the system print dialog, and goes on after it is cancelled', async () => {
    const { page } = terminal;
    // The page's call returns only when the printing is done with: it is made after this step.
    await page.evaluate(() => void setTimeout(() => window.print(), 0));
    await terminal.answerDialog('^Print$', 'Escape');
    assert.equal(await page.evaluate(() => 1 + 1), 2);
  });
});
