// Crash anywhere, lose nothing: the real terminal against the real service, killed with SIGKILL
// at seeded random moments during its first download, while it bills offline (bills with
// several lines, new customers, drafts) and while it uploads, when the service too is killed,
// holds its answers or loses connections mid-body. At the end, with the queue
// drained, every bill the cashier saw saved is on the service once, as it was saved.
// TAVORIN_CHAOS_KILLS sets the number of kill points (scripts/chaos N), TAVORIN_CHAOS_SEED
// replays a run.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startDisplay } from '../lib/display.mjs';
import { startCuttingProxy } from '../lib/cuttingProxy.mjs';
import { closePrintDialog } from '../lib/counter.mjs';
import { sqlite } from '../lib/sqlite.mjs';
import { seededRandom } from '../lib/seededRandom.mjs';
import { clickButton, fieldValue, fill, scan, signIn, useWorkspace, waitForScreen, waitForText } from '../lib/screens.mjs';
import { openShiftIfAsked } from '../lib/shift.mjs';
import { demoPassword, startService } from '../lib/service.mjs';
import { dataDirectory, makeHome, startTerminal } from '../lib/terminal.mjs';

const killPoints = Math.max(3, Number(process.env.TAVORIN_CHAOS_KILLS ?? 10));
const seed = Number(process.env.TAVORIN_CHAOS_SEED ?? Math.floor(Math.random() * 2 ** 31));
console.log(`chaos: seed ${seed}, ${killPoints} kill points (replay: TAVORIN_CHAOS_SEED=${seed} scripts/chaos ${killPoints})`);

const random = seededRandom(seed);
const between = (low, high) => Math.floor(low + random() * (high - low));

const store = { storeName: 'Mehta Fashion House, MG Road', moduleLabel: 'Garments & Apparel' };

// Run through scripts/chaos N: the test gate runs it with 10 kill points.
describe('chaos', { skip: process.env.TAVORIN_CHAOS_KILLS ? false : 'run by scripts/chaos' }, () => {
  let display;
  let service;
  /** Between the terminal and the service, to drop connections mid-body. */
  let proxy;
  let home;
  let terminal;
  let offlineFile;
  /** Every bill the driver tried to save: `seen` once the cashier saw it saved. */
  const bills = [];

  const start = async () => {
    terminal = await startTerminal({ display, home, apiBaseUrl: `${proxy.origin}/api`, keyring: true });
    return terminal.page;
  };
  /** Runs the work and kills the terminal after the delay, wherever the work has got to. */
  const killDuring = async (delayMs, work) => {
    let killing = null;
    const timer = setTimeout(() => {
      killing = terminal.kill();
    }, delayMs);
    try {
      await work(() => killing !== null);
    } catch (error) {
      if (!killing) throw error;
    } finally {
      clearTimeout(timer);
    }
    await (killing ?? terminal.kill());
  };
  /** After a restart the terminal goes back to billing by itself; a kill before the workspace was kept asks again. */
  const backToBilling = async (page) => {
    const landed = await page.waitForFunction(() => ['/login', '/workspace', '/billing'].includes(location.pathname)
      && document.querySelector('h1') && location.pathname, { timeout: 30000 });
    const where = await landed.jsonValue();
    if (where === '/login') await signIn(page, { email: 'cashier@demo.tavorin.test', password: demoPassword });
    if (where !== '/billing') await chooseWorkspace(page);
    await waitForScreen(page, 'Tavorin', '/billing');
    // A kill before the shift was opened finds none open: the cashier opens it again.
    await openShiftIfAsked(page);
    await page.waitForFunction(() => [...document.querySelectorAll('label')].some((e) => e.textContent === '#BarCode'), { timeout: 30000 });
  };
  const chooseWorkspace = async (page) => {
    if (await page.evaluate(() => location.pathname) !== '/billing') await useWorkspace(page, store);
  };

  let items;
  let billCount = 0;
  /** One bill: one to three lines, sometimes a new customer, sometimes parked as a draft. */
  const makeBill = async (page) => {
    billCount += 1;
    const lines = items.slice(0, between(1, Math.min(4, items.length + 1)));
    const draft = random() < 0.25;
    const customer = draft || random() < 0.3 ? { name: `Chaos Customer ${seed % 10000}-${billCount}`, phone: `9${String(seed % 1000).padStart(3, '0')}${String(billCount).padStart(6, '0')}` } : null;
    for (const item of lines) {
      await scan(page, item.barcode);
      await waitForText(page, item.name);
    }
    if (customer) {
      await fill(page, 'Customer Name', customer.name);
      await fill(page, 'Mobile No', customer.phone);
    }
    const number = await fieldValue(page, 'Bill No');
    const net = await page.evaluate(() => /NET: ₹ ([\d,.]+)/.exec(document.body.innerText)?.[1]);
    const bill = { number, net: Number(net.replaceAll(',', '')), lines: lines.length, draft, customer, seen: false };
    bills.push(bill);
    if (draft) {
      await clickButton(page, 'SAVE AS DRAFT');
      // A parked bill clears the screen for the next one.
      await page.waitForFunction((n) => {
        const field = [...document.querySelectorAll('label')].find((e) => e.textContent === 'Bill No')?.control;
        return field && field.value && field.value !== n && document.body.innerText.includes('NET: ₹ 0.00');
      }, { timeout: 15000 }, number);
    } else {
      await clickButton(page, 'SAVE & PRINT');
      const interfaceLog = () => terminal.log.join('').split('\n').filter((line) => line.startsWith('interface ')).slice(-20).join('\n');
      const dialog = await page.waitForSelector('[role="dialog"]', { timeout: 15000 }).catch(async (error) => {
        const screen = await page.evaluate(() => document.body.innerText).catch(() => '');
        const log = interfaceLog();
        throw new Error(`bill ${number}: the save did not reach the print dialog (${error.message}); the terminal logged:\n${log}\nthe screen shows:\n${screen.slice(0, 1500)}`);
      });
      // A bill still showing the clock-made placeholder gets its number at the save: the number
      // that counts is the printed one.
      const printed = await (await page.waitForFunction((d) => /Inv:\s*(\S+)/.exec(d.innerText)?.[1], { timeout: 30000 }, dialog)
        .catch(async (error) => {
          const shown = await dialog.evaluate((d) => d.innerText).catch(() => '');
          throw new Error(`bill ${number}: the print dialog shows no invoice number (${error.message}); it shows:\n${shown.slice(0, 1500)}\nthe terminal logged:\n${interfaceLog()}`);
        })).jsonValue();
      if (printed !== number) assert.match(number, /^INV-\d{6}$/, `bill ${number} was printed as ${printed}`);
      bill.number = printed;
    }
    bill.seen = true;
    // The dialog must be gone before the next bill's save: a dialog still closing would be read
    // as the next one.
    if (!draft) await closePrintDialog(page);
  };

  before(async () => {
    display = await startDisplay();
    service = await startService();
    proxy = await startCuttingProxy(Number(new URL(service.apiBaseUrl).port));
    home = makeHome();
    offlineFile = path.join(dataDirectory(home), 'tavorin_offline.db');
  });
  after(async () => {
    await terminal?.stop();
    await proxy?.stop();
    await service?.stop();
    await display?.stop();
    if (home) fs.rmSync(home, { recursive: true, force: true });
  });

  it(`keeps every saved bill through ${killPoints} kills`, { timeout: 60 * 60 * 1000 }, async () => {
    // At 10 kill points each of the four upload faults strikes once.
    const uploadKills = Math.max(1, Math.round(killPoints * 0.4));
    const billingKills = killPoints - 1 - uploadKills;

    // A kill during the first download: once its first rows are in, at a random moment after.
    let page = await start();
    await waitForScreen(page, 'Tavorin', '/login');
    await signIn(page, { email: 'cashier@demo.tavorin.test', password: demoPassword });
    const localProducts = () => {
      try {
        return sqlite(offlineFile, "SELECT COUNT(*) AS n FROM products WHERE module_code = 'POS_GARMENT'")[0].n;
      } catch {
        return 0; // no table yet
      }
    };
    const downloaded = () => sqlite(offlineFile, `SELECT (SELECT COUNT(*) FROM workspace_sync_state WHERE module_code = 'POS_GARMENT'
      AND needs_full_download = 0 AND last_bootstrap_at <> '') AS complete, (SELECT COUNT(*) FROM invoice_pool WHERE status = 'active' AND series = 'invoice') AS pools`)[0];
    const cutAfter = between(0, 1500);
    const choosing = chooseWorkspace(page).catch(() => undefined);
    for (let i = 0; i < 600 && !(fs.existsSync(offlineFile) && localProducts() > 0); i += 1) await new Promise((r) => setTimeout(r, 100));
    await new Promise((r) => setTimeout(r, cutAfter));
    const cutOff = !downloaded().complete;
    await terminal.kill();
    await choosing;
    console.log(`chaos: first download killed ${cutOff ? 'part-way' : 'after it completed'}, with ${localProducts()} products in`);
    page = await start();
    await backToBilling(page);
    // The download the kill cut off starts again by itself; offline bills need the range of
    // numbers it takes at its end, so bill once it is complete.
    for (let i = 0; i < 240 && !(downloaded().complete && downloaded().pools); i += 1) await new Promise((r) => setTimeout(r, 500));
    assert.deepEqual(downloaded(), { complete: 1, pools: 1 }, 'the first download, cut off by a kill, completed after the restart');
    items = sqlite(offlineFile, "SELECT barcode, name FROM products WHERE module_code = 'POS_GARMENT' AND barcode <> '' AND stock > 20 ORDER BY barcode LIMIT 3");
    assert.ok(items.length > 0, 'the garment catalogue has items in stock');

    // Kills while billing offline.
    service.pause();
    try {
      for (let kill = 0; kill < billingKills; kill += 1) {
        await waitForText(page, 'Offline', 30000);
        await killDuring(between(1000, 10000), async (killed) => {
          while (!killed()) await makeBill(page);
        });
        page = await start();
        await backToBilling(page);
      }
      await waitForText(page, 'Offline', 30000);
      await makeBill(page);
    } finally {
      service.resume();
    }

    // Faults while the terminal uploads (the cashier presses Upload once it shows the service
    // answers): the terminal killed, the service killed and started again, the service held for
    // 5 s, or the connection dropped part-way through a request's body.
    const startUpload = async () => {
      await waitForText(page, 'Online', 30000);
      await clickButton(page, 'Upload').catch(() => undefined);
    };
    const faults = ['terminal', 'service', 'slow service', 'dropped connection'];
    const firstFault = between(0, faults.length);
    const waiting = () => sqlite(offlineFile, "SELECT COUNT(*) AS n FROM sync_queue WHERE status <> 'completed'")[0].n;
    for (let kill = 0; kill < uploadKills; kill += 1) {
      const fault = faults[(firstFault + kill) % faults.length];
      // A fault strikes an upload only while something waits for one.
      if (waiting() === 0) {
        service.pause();
        try {
          await waitForText(page, 'Offline', 30000);
          await makeBill(page);
        } finally {
          service.resume();
        }
      }
      console.log(`chaos: upload fault ${kill + 1}: ${fault}`);
      if (fault === 'terminal') {
        await killDuring(between(200, 3000), async (killed) => {
          await startUpload();
          while (!killed()) await new Promise((r) => setTimeout(r, 100));
        });
        page = await start();
        await backToBilling(page);
      } else if (fault === 'dropped connection') {
        proxy.cut(between(1, 3), between(1, 80));
        await startUpload();
        for (let i = 0; i < 300 && proxy.cutting; i += 1) await new Promise((r) => setTimeout(r, 100));
        console.log(`chaos: ${proxy.cuts} requests cut mid-body so far`);
        proxy.cut(0, 0);
      } else {
        await startUpload();
        await new Promise((r) => setTimeout(r, between(100, 2000)));
        if (fault === 'service') {
          await service.crashAndRestart();
        } else {
          service.pause();
          await new Promise((r) => setTimeout(r, 5000));
          service.resume();
        }
      }
    }
    await waitForText(page, 'Online', 30000);
    for (let i = 0; i < 60 && waiting() > 0; i += 1) {
      if (i % 10 === 0) await clickButton(page, 'Upload').catch(() => undefined);
      await new Promise((r) => setTimeout(r, 500));
    }
    const failed = sqlite(offlineFile, "SELECT op_type, status, error FROM sync_queue WHERE status <> 'completed'");
    assert.deepEqual(failed, [], 'the queue drained');

    const finals = bills.filter((bill) => !bill.draft);
    const seenFinals = finals.filter((bill) => bill.seen);
    console.log(`chaos: ${bills.length} bills tried, ${seenFinals.length} finals and ${bills.filter((b) => b.draft && b.seen).length} drafts seen saved`);
    assert.equal(new Set(seenFinals.map((bill) => bill.number)).size, seenFinals.length, 'no invoice number was given to two bills');
    for (const bill of finals) {
      const rows = service.rows(`SELECT s.grand_total AS total, (SELECT COUNT(*) FROM sale_items i WHERE i.sale_id = s.id) AS lines FROM sales s WHERE s.status = 'final' AND s.invoice_number = '${bill.number}'`);
      if (bill.seen) assert.deepEqual(rows, [{ total: bill.net, lines: bill.lines }], `bill ${bill.number} is on the service once, as saved`);
      else assert.ok(rows.length <= 1, `bill ${bill.number}, cut off while saving, is on the service at most once`);
    }
    for (const bill of bills.filter((b) => b.customer)) {
      const count = service.rows(`SELECT COUNT(*) AS n FROM customers WHERE phone = '${bill.customer.phone}'`)[0].n;
      if (bill.seen) assert.equal(count, 1, `customer ${bill.customer.phone} is on the service once`);
      else assert.ok(count <= 1, `customer ${bill.customer.phone} is on the service at most once`);
    }
    for (const bill of bills.filter((b) => b.draft)) {
      const count = service.rows(`SELECT COUNT(*) AS n FROM sales WHERE status = 'draft' AND customer_name = '${bill.customer.name}'`)[0].n;
      if (bill.seen) assert.equal(count, 1, `draft of ${bill.customer.name} is on the service once`);
      else assert.ok(count <= 1, `draft of ${bill.customer.name} is on the service at most once`);
    }
  });

  it('has the whole catalogue after a first download that was killed part-way', () => {
    const storeId = service.rows("SELECT id FROM stores WHERE name = 'Mehta Fashion House, MG Road'")[0].id;
    const local = sqlite(offlineFile, `SELECT COUNT(*) AS n FROM products WHERE org_id = '${storeId}' AND module_code = 'POS_GARMENT'`)[0].n;
    const remote = service.rows(`SELECT COUNT(*) AS n FROM product_variants WHERE store_id = ${storeId} AND module_code = 'POS_GARMENT'`)[0].n;
    assert.equal(local, remote);
  });
});
