// Two terminals of one store against one service: a number one terminal used offline and the
// other typed online, and a number typed offline that another sale already holds. No sale is
// ever lost: each lands under a number of its own, or waits under "need attention" until the
// cashier saves it again under a new number, and then lands once.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { closePrintDialog, waitForBill } from '../lib/counter.mjs';
import { startDisplay } from '../lib/display.mjs';
import { startHoldingProxy } from '../lib/holdingProxy.mjs';
import { clickButton, fill, scan, signIn, useWorkspace, waitForScreen, waitForText } from '../lib/screens.mjs';
import { demoPassword, startService } from '../lib/service.mjs';
import { sqlite } from '../lib/sqlite.mjs';
import { dataDirectory, makeHome, startTerminal } from '../lib/terminal.mjs';
import { until } from '../lib/until.mjs';

const store = { storeName: 'Mehta Fashion House, MG Road', moduleLabel: 'Garments & Apparel' };

/** Sells one item with SAVE & PRINT and answers the number the receipt shows. */
async function sell(page, item, typedNumber) {
  if (typedNumber) await fill(page, 'Bill No', typedNumber);
  await scan(page, item.barcode);
  await waitForBill(page, [[item.barcode, 1]]);
  await clickButton(page, 'SAVE & PRINT');
  // The first save after the service stopped answering may wait for a request already under way.
  const dialog = await page.waitForSelector('[role="dialog"]', { timeout: 90000 });
  const shown = await page.waitForFunction((d) => /Inv:\s*(\S+)/.exec(d.innerText)?.[1], { timeout: 30000 }, dialog);
  const number = await shown.jsonValue();
  await closePrintDialog(page);
  await waitForBill(page, []);
  return number;
}

describe('two terminals of one store', () => {
  const opened = { displays: [], homes: [], terminals: [] };
  let service;
  let proxy;
  let counterA;
  let counterB;
  let items;

  /** Final sales on the service: number, device and the variants sold, by number. */
  const finalSales = () => sqlite(service.databaseFile, `SELECT s.invoice_number AS number, s.device_id AS device,
      (SELECT GROUP_CONCAT(l.variant_id) FROM sale_items l WHERE l.sale_id = s.id) AS variants
    FROM sales s WHERE s.status = 'final' ORDER BY s.invoice_number`);
  const offlineFileOf = (home) => path.join(dataDirectory(home), 'tavorin_offline.db');

  async function openTerminal(apiBaseUrl, email) {
    const display = await startDisplay();
    opened.displays.push(display);
    const home = makeHome();
    opened.homes.push(home);
    const terminal = await startTerminal({ display, home, apiBaseUrl, keyring: true });
    opened.terminals.push(terminal);
    await signIn(terminal.page, { email, password: demoPassword });
    await useWorkspace(terminal.page, store);
    await waitForScreen(terminal.page, 'Tavorin', '/billing');
    const deviceId = await terminal.page.evaluate(() => localStorage.getItem('tavorin_device_id'));
    return { terminal, page: terminal.page, home, deviceId };
  }

  /** Terminal B loses the service (its network holds every request) until `back`. */
  async function offlineB() {
    proxy.hold(() => true);
    await waitForText(counterB.page, 'Offline', 30000);
  }
  function back() {
    proxy.release();
  }

  before(async () => {
    service = await startService();
    proxy = await startHoldingProxy(service.apiBaseUrl);
    counterA = await openTerminal(service.apiBaseUrl, 'cashier@demo.tavorin.test');
    counterB = await openTerminal(proxy.apiBaseUrl, 'owner@demo.tavorin.test');
    assert.notEqual(counterA.deviceId, counterB.deviceId);
    items = sqlite(offlineFileOf(counterB.home), `SELECT barcode, variant_id AS variantId FROM products
      WHERE module_code = 'POS_GARMENT' AND barcode <> '' AND stock > 5 ORDER BY barcode LIMIT 3`);
    assert.equal(items.length, 3, 'the garment catalogue was downloaded');
  });
  after(async () => {
    for (const terminal of opened.terminals) await terminal.stop();
    await proxy?.stop();
    await service?.stop();
    for (const display of opened.displays) await display.stop();
    for (const home of opened.homes) fs.rmSync(home, { recursive: true, force: true });
  });

  it("keeps both sales when B's offline number is typed on A online: each lands under a number of its own", async () => {
    await offlineB();
    let numberB;
    try {
      numberB = await sell(counterB.page, items[0]);
    } finally {
      back();
    }
    // A types B's number while B's sale still waits on B.
    const numberA = await sell(counterA.page, items[1], numberB);
    assert.notEqual(numberA, numberB, "A's online save takes the store's next number, not B's");

    await until("B's sale reached the service", () => finalSales().some((sale) => sale.number === numberB));
    const sales = finalSales();
    assert.deepEqual(sales.filter((sale) => [numberA, numberB].includes(sale.number)).map((sale) => [sale.number, sale.device, sale.variants]).sort(), [
      [numberA, counterA.deviceId, String(items[1].variantId)],
      [numberB, counterB.deviceId, String(items[0].variantId)],
    ].sort());
  });

  it('waits under "need attention" with a number typed offline that A\'s sale holds, and lands once saved under a new number', async () => {
    const [taken] = sqlite(service.databaseFile, `SELECT invoice_number AS number FROM sales
      WHERE status = 'final' AND device_id = '${counterA.deviceId}'`);
    const before = finalSales();
    await offlineB();
    try {
      assert.equal(await sell(counterB.page, items[2], taken.number), taken.number);
    } finally {
      back();
    }
    await waitForText(counterB.page, 'Online', 30000);
    await clickButton(counterB.page, 'Upload');
    const attention = await counterB.page.waitForFunction(() => [...document.querySelectorAll('button, [role="button"]')]
      .find((e) => e.offsetParent !== null && e.textContent.trim() === '1 need attention'), { timeout: 60000 });
    await attention.asElement().click();
    const entry = await counterB.page.waitForSelector('[data-testid="attention-entry"]', { timeout: 15000 });
    assert.match(await entry.evaluate((e) => e.innerText), new RegExp(taken.number));
    // Nothing of B's sale reached the service, and A's sale under that number is as it was.
    assert.deepEqual(finalSales(), before);

    await clickButton(counterB.page, 'Save under a new number');
    await counterB.page.waitForFunction(() => !document.querySelector('[data-testid="attention-entry"]'), { timeout: 60000 });
    const landed = await until("B's sale saved again reached the service", () => {
      const added = finalSales().filter((sale) => !before.some((old) => old.number === sale.number));
      return added.length > 0 && added;
    });
    assert.deepEqual(landed.map((sale) => [sale.device, sale.variants]), [[counterB.deviceId, String(items[2].variantId)]]);
    assert.notEqual(landed[0].number, taken.number);
    // Once: a further upload brings nothing more.
    await clickButton(counterB.page, 'Upload');
    await until('the queue of B is empty', () => sqlite(offlineFileOf(counterB.home),
      "SELECT COUNT(*) AS n FROM sync_queue WHERE status <> 'completed'")[0].n === 0);
    assert.equal(finalSales().length, before.length + 1);
  });
});
