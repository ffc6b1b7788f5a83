// Secrets stay secret: after signing in, billing online and offline, uploading and signing out,
// no file the terminal or the service wrote and nothing either printed holds the password or
// a token in the clear.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startDisplay } from '../lib/display.mjs';
import { sqlite } from '../lib/sqlite.mjs';
import { clickButton, scan, signIn, storedTokens, useWorkspace, waitForScreen, waitForSessionStored, waitForText } from '../lib/screens.mjs';
import { demoPassword, startService } from '../lib/service.mjs';
import { filesUnder, holdsText } from '../lib/storedText.mjs';
import { dataDirectory, makeHome, startTerminal } from '../lib/terminal.mjs';

/** Where each secret shows. */
function exposures(secrets, sources) {
  const found = [];
  for (const [name, secret] of Object.entries(secrets)) {
    for (const [where, bytes] of sources) {
      if (holdsText(bytes, secret)) found.push(`${name} in ${where}`);
    }
  }
  return found;
}

async function saveAndClose(page) {
  await clickButton(page, 'SAVE & PRINT');
  await page.waitForSelector('[role="dialog"]', { timeout: 15000 });
  await clickButton(page, 'Done');
}

describe('secrets', () => {
  let display;
  let service;
  let home;
  let terminal;

  before(async () => {
    display = await startDisplay();
    service = await startService();
    home = makeHome();
  });
  after(async () => {
    await terminal?.stop();
    await service?.stop();
    await display?.stop();
    if (home) fs.rmSync(home, { recursive: true, force: true });
  });

  it('leaves neither the password nor a token in any file or output after a working session', async () => {
    terminal = await startTerminal({ display, home, apiBaseUrl: service.apiBaseUrl, keyring: true });
    const { page } = terminal;
    const offlineFile = path.join(dataDirectory(home), 'tavorin_offline.db');
    await waitForScreen(page, 'Tavorin', '/login');
    const issued = await signIn(page, { email: 'cashier@demo.tavorin.test', password: demoPassword });
    assert.ok(issued.accessToken && issued.refreshToken, 'the sign-in reply carried both tokens');
    await useWorkspace(page, { storeName: 'Mehta Fashion House, MG Road', moduleLabel: 'Garments & Apparel' });
    await waitForScreen(page, 'Tavorin', '/billing');
    const [item] = sqlite(offlineFile, "SELECT barcode, name FROM products WHERE module_code = 'POS_GARMENT' AND barcode <> '' AND stock > 5 ORDER BY barcode LIMIT 1");

    await scan(page, item.barcode);
    await waitForText(page, item.name);
    await saveAndClose(page);

    service.pause();
    try {
      await waitForText(page, 'Offline', 30000);
      await scan(page, item.barcode);
      await waitForText(page, item.name);
      await saveAndClose(page);
    } finally {
      service.resume();
    }
    await waitForText(page, 'Online', 30000);
    await clickButton(page, 'Upload');
    const uploaded = () => sqlite(offlineFile, "SELECT status FROM sync_queue WHERE op_type = 'sale.final'")[0]?.status === 'completed';
    for (let i = 0; i < 100 && !uploaded(); i += 1) await new Promise((r) => setTimeout(r, 200));
    assert.ok(uploaded(), 'the offline sale was uploaded');

    const current = await storedTokens(page);
    await clickButton(page, 'Logout');
    await waitForScreen(page, 'Tavorin', '/login');
    await waitForSessionStored(page);
    await terminal.stop();
    await service.stop({ keepFiles: true });

    const secrets = {
      password: demoPassword,
      'access token': issued.accessToken,
      'refresh token': issued.refreshToken,
      ...(current.accessToken && current.accessToken !== issued.accessToken ? { 'later access token': current.accessToken } : {}),
      ...(current.refreshToken && current.refreshToken !== issued.refreshToken ? { 'later refresh token': current.refreshToken } : {}),
    };
    const files = [...filesUnder(home), ...filesUnder(service.folder)];
    assert.ok(files.some((file) => file.endsWith('tavorin_offline.db')) && files.some((file) => file.endsWith('service.db')));
    const sources = [
      ...files.map((file) => [file, fs.readFileSync(file)]),
      ['the terminal\'s output', Buffer.from(terminal.log.join(''))],
      ['the service\'s output', Buffer.from(service.output.join(''))],
    ];
    assert.deepEqual(exposures(secrets, sources), []);
  });
});
