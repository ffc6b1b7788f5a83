// Uploads in the real window against the local billing service: sales of one store stay in that
// store though the owner switches store while their upload is held, and a sale the service
// refuses waits under "need attention" until Retry sends it once the service takes it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { startDisplay } from '../lib/display.mjs';
import { startHoldingProxy } from '../lib/holdingProxy.mjs';
import { chooseWorkspace, clickButton, fieldValue, scan, signIn, useWorkspace, waitForScreen, waitForText } from '../lib/screens.mjs';
import { demoPassword, startService } from '../lib/service.mjs';
import { makeHome, startTerminal } from '../lib/terminal.mjs';
import { until } from '../lib/until.mjs';

const owner = 'owner@demo.tavorin.test';
const storeA = { storeName: 'Mehta Fashion House, MG Road', moduleLabel: 'Garments & Apparel', moduleCode: 'POS_GARMENT' };
const storeB = { storeName: 'Apna Bazaar Supermart', moduleLabel: 'All-In-One POS', moduleCode: 'POS_ALL_IN_ONE' };

/** The service's API as the owner reaches it from a browser, beside the terminal's own session. */
async function ownerApi(service) {
  const call = async (path, { method = 'GET', body, workspace } = {}) => {
    const headers = { 'content-type': 'application/json' };
    if (token) headers.authorization = `Bearer ${token}`;
    if (workspace) Object.assign(headers, { 'x-active-store-id': workspace.storeId, 'x-active-module-code': workspace.moduleCode });
    const reply = await fetch(`${service.apiBaseUrl}${path}`, { method, headers, body: body && JSON.stringify(body) });
    return reply.json();
  };
  let token = null;
  token = (await call('/auth/login', { method: 'POST', body: { email: owner, password: demoPassword } })).accessToken;
  const { stores } = await call('/workspaces/mine');
  const workspaceOf = ({ storeName, moduleCode }) => ({ storeId: String(stores.find((s) => s.name === storeName).id), moduleCode });
  return {
    workspaceOf,
    /** An item of the workspace's catalogue with stock to sell. */
    async item(store) {
      const { data } = await call('/sync/bootstrap', { workspace: workspaceOf(store) });
      return data.products.find((product) => product.barcode && product.stock > 5);
    },
    /** How many final sales of the device the service holds in the store. */
    async salesSynced(store, deviceId) {
      const { data } = await call(`/sync/status?deviceId=${encodeURIComponent(deviceId)}`, { workspace: workspaceOf(store) });
      return data.salesSynced;
    },
  };
}

async function clickText(page, text) {
  const element = await page.waitForFunction((t) => [...document.querySelectorAll('button, [role="button"]')]
    .find((e) => e.offsetParent !== null && e.textContent.trim() === t), { timeout: 30000 }, text);
  await element.asElement().click();
}

/** Sells one item and closes the receipt. */
async function sell(page, item) {
  await scan(page, item.barcode);
  await waitForText(page, item.name);
  await clickButton(page, 'SAVE & PRINT');
  // The first save after the service stopped answering may wait for a request already under way.
  await page.waitForSelector('[role="dialog"]', { timeout: 90000 }).catch(async (error) => {
    throw new Error(`${error.message}; the screen shows: ${await page.evaluate(() => document.body.innerText)}`);
  });
  await clickButton(page, 'Done');
  await page.waitForFunction(() => !document.querySelector('[role="dialog"]'), { timeout: 15000 });
}

async function offline(page, service) {
  service.pause();
  // The control rechecks the connection every few seconds; a probe gives up after four.
  await waitForText(page, 'Offline', 30000);
}

describe('sync', () => {
  let display;
  let service;
  let proxy;
  let home;
  let terminal;
  let api;
  let deviceId;

  before(async () => {
    display = await startDisplay();
    service = await startService();
    proxy = await startHoldingProxy(service.apiBaseUrl);
    home = makeHome();
    terminal = await startTerminal({ display, home, apiBaseUrl: proxy.apiBaseUrl, keyring: true });
    api = await ownerApi(service);
    const { page } = terminal;
    await signIn(page, { email: owner, password: demoPassword });
    await useWorkspace(page, storeA);
    await waitForScreen(page, 'Tavorin', '/billing');
    deviceId = await page.evaluate(() => localStorage.getItem('tavorin_device_id'));
    assert.ok(deviceId, 'the terminal has a device id');
  });
  after(async () => {
    await terminal?.stop();
    await proxy?.stop();
    await service?.stop();
    await display?.stop();
    if (home) fs.rmSync(home, { recursive: true, force: true });
  });

  it("lands every offline sale of store A in A, though the owner switches to B while their upload is held", async () => {
    const { page } = terminal;
    const item = await api.item(storeA);
    try {
      await offline(page, service);
      for (let sale = 0; sale < 2; sale += 1) await sell(page, item);
      // The first sale's upload will wait in the network; meanwhile the owner goes to store B.
      proxy.hold((request) => request.method === 'POST' && request.url.endsWith('/sync/sale'));
    } finally {
      service.resume();
    }
    assert.equal(await api.salesSynced(storeA, deviceId), 0);
    await waitForText(page, 'Online', 30000);
    clickButton(page, 'Upload').catch(() => undefined);
    await proxy.firstHeld();
    await clickButton(page, 'Switch store');
    await chooseWorkspace(page, storeB);
    proxy.release();
    await page.waitForFunction(() => location.pathname === '/billing', { timeout: 120000 });

    await until('both sales of A reached the service', async () => (await api.salesSynced(storeA, deviceId)) === 2);
    assert.equal(await api.salesSynced(storeB, deviceId), 0);
  });

  it('shows a sale the service refuses under "need attention", and Retry uploads it once the service takes it', async () => {
    const { page } = terminal;
    await clickButton(page, 'Switch store');
    await useWorkspace(page, storeA);
    const item = await api.item(storeA);
    const storeId = Number(api.workspaceOf(storeA).storeId);
    let ranges;
    try {
      await offline(page, service);
      // The bill on screen may hold a number the service reserved for it before it stopped
      // answering; the next bill takes one from the terminal's range.
      const reserved = await fieldValue(page, 'Bill No');
      await page.keyboard.down('Control');
      await page.keyboard.press('b');
      await page.keyboard.up('Control');
      await page.waitForFunction((n) => {
        const shown = [...document.querySelectorAll('label')].find((e) => e.textContent === 'Bill No')?.control?.value;
        return shown && shown !== n;
      }, { timeout: 30000 }, reserved);
      await sell(page, item);
      // The service loses its record of the range the terminal took A's numbers from. It is held
      // still, so it dies before it can take the sale: a request the terminal sent meanwhile (or
      // an upload as soon as it answered again) would otherwise land while the range still stood.
      await service.crashAndRestart(() => {
        ranges = service.rows(`SELECT * FROM invoice_allocations WHERE store_id = ${storeId} AND device_id = '${deviceId}'`);
        service.rows(`DELETE FROM invoice_allocations WHERE store_id = ${storeId} AND device_id = '${deviceId}'`);
      });
    } finally {
      service.resume();
    }
    assert.ok(ranges.length > 0, "the terminal's range of A was on the service");

    await waitForText(page, 'Online', 30000);
    await clickButton(page, 'Upload');
    await clickText(page, '1 need attention').catch(async (error) => {
      const screen = await page.evaluate(() => document.body.innerText).catch(() => '');
      const log = terminal.log.join('').split('\n').filter((line) => line.startsWith('interface ')).slice(-20).join('\n');
      throw new Error(`the refused sale is not shown as needing attention (${error.message}); the terminal logged:\n${log}\nthe screen shows:\n${screen.slice(0, 1500)}`);
    });
    const entry = await page.waitForSelector('[data-testid="attention-entry"]', { timeout: 15000 });
    const shown = await entry.evaluate((e) => e.innerText);
    const [, number] = /Bill (MFH-\d+)/.exec(shown) ?? [];
    assert.ok(number, `a bill of A's numbers is shown: ${shown}`);
    assert.match(shown, new RegExp(`Invoice number ${number} was never allocated to this store`));
    assert.equal(await api.salesSynced(storeA, deviceId), 2);

    // The record of the range comes back; Retry sends the sale under its printed number.
    await service.restartAfter(() => {
      for (const range of ranges) {
        const columns = Object.keys(range);
        const values = columns.map((column) => (typeof range[column] === 'number' ? range[column] : `'${String(range[column]).replaceAll("'", "''")}'`));
        service.rows(`INSERT INTO invoice_allocations (${columns.join(', ')}) VALUES (${values.join(', ')})`);
      }
    });
    await waitForText(page, 'Online', 30000);
    await clickButton(page, 'Retry');
    await page.waitForFunction(() => !document.querySelector('[data-testid="attention-entry"]'), { timeout: 30000 });
    await until('the refused sale reached the service', async () => (await api.salesSynced(storeA, deviceId)) === 3);
    assert.equal(await api.salesSynced(storeB, deviceId), 0);
  });

  it('holds, once the service has stopped, every sale of the terminal in the store it was made in', async () => {
    await service.stop({ keepFiles: true });
    const sales = service.rows(
      `SELECT s.name AS store, COUNT(*) AS n FROM sales JOIN stores s ON s.id = sales.store_id
       WHERE sales.device_id = '${deviceId}' AND sales.status = 'final' GROUP BY s.name ORDER BY s.name`);
    fs.rmSync(service.folder, { recursive: true, force: true });
    assert.deepEqual(sales, [{ store: storeA.storeName, n: 3 }]);
  });
});
