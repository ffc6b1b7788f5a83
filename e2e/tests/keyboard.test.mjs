// A whole bill with the keyboard only, in the real window against the local billing service:
// no mouse event reaches the billing screen. Scans, a search by name, a raised and a returned
// quantity, a tax invoice, the tender, save & print, print and back to a new bill; then a
// draft saved, reopened from the drafts list and finished.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { openGarmentCounter } from '../lib/counter.mjs';
import { sqlite } from '../lib/sqlite.mjs';

const GSTIN = '27AAPFU0939F1ZV';
const WAIT = { timeout: 20000 };

/** Waits until focus rests on the field the keys call by this name. */
const focusIn = (page, target) => page.waitForFunction((t) => document.activeElement?.getAttribute('data-key-target') === t, WAIT, target);
/** Waits for the number of lines on the bill. */
const lineCount = (page, n) => page.waitForFunction((c) => document.querySelectorAll('[data-key-target^="quantity-"]').length === c, WAIT, n);
const billNumber = (page) => page.evaluate(() => [...document.querySelectorAll('label')].find((e) => e.textContent === 'Bill No')?.control?.value);
const quantities = (page) => page.evaluate(() => [...document.querySelectorAll('[data-key-target^="quantity-"]')].map((e) => e.value));
/** Waits for the print dialog; when it does not come, says what the screen showed instead. */
async function printDialog(page) {
  try {
    await page.waitForSelector('[role="dialog"]', WAIT);
  } catch (error) {
    const alerts = await page.evaluate(() => [...document.querySelectorAll('[role="alert"]')].map((e) => e.textContent));
    throw new Error(`no print dialog; alerts: ${JSON.stringify(alerts)}; ${error.message}`);
  }
}
const shown = (page, text) => page.waitForFunction((t) => document.body.innerText.includes(t), WAIT, text);

async function press(page, key, ...modifiers) {
  for (const modifier of modifiers) await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  for (const modifier of modifiers.reverse()) await page.keyboard.up(modifier);
}

async function scan(page, barcode, lines) {
  await focusIn(page, 'barcode');
  await page.keyboard.type(barcode);
  await page.keyboard.press('Enter');
  await lineCount(page, lines);
}

/** The stored lines of the sale under this number: name and quantity, in bill order. */
const storedLines = (service, number) => sqlite(service.databaseFile,
  `SELECT i.variant_id AS variantId, i.qty AS qty FROM sale_items i JOIN sales s ON s.id = i.sale_id WHERE s.invoice_number = '${number}' AND s.status = 'final' ORDER BY i.line_no`);

describe('billing with the keyboard only', () => {
  let counter;
  let service;
  let terminal;
  let items;

  before(async () => {
    counter = await openGarmentCounter();
    ({ service, terminal } = counter);
    const { page } = terminal;
    // From here on the mouse stays still: every press of it is counted.
    await page.evaluate(() => {
      window.mousePresses = 0;
      // Only the hardware's events count: the drafts key opens its list through the button's own click.
      for (const type of ['mousedown', 'click', 'pointerdown']) {
        window.addEventListener(type, (event) => { if (event.isTrusted) window.mousePresses += 1; }, true);
      }
    });
    // Four garments with stock, each of its own name, so a search by name finds the one meant.
    items = sqlite(counter.offlineFile, `SELECT barcode, name, variant_id AS variantId FROM products
      WHERE module_code = 'POS_GARMENT' AND barcode <> '' AND stock > 5 GROUP BY name ORDER BY barcode LIMIT 4`);
    assert.equal(items.length, 4, 'the garment catalogue was downloaded');
  });
  after(async () => {
    await counter?.stop();
  });

  it('bills a tax invoice with scans, a search, a raised and a returned line, and prints it', async () => {
    const { page } = terminal;
    await focusIn(page, 'barcode');
    for (const [index, item] of items.slice(0, 3).entries()) await scan(page, item.barcode, index + 1);

    await press(page, 'F3');
    await focusIn(page, 'itemSearch');
    await page.keyboard.type(items[3].name);
    await page.waitForFunction((n) => [...document.querySelectorAll('[role="option"]')].some((o) => o.textContent.includes(n)), WAIT, items[3].name);
    await page.keyboard.press('Enter');
    await lineCount(page, 4);
    await focusIn(page, 'barcode');

    // At the window's default size the whole line shows, the line amount too, and the web view
    // reads dates the Indian way.
    assert.deepEqual(await page.evaluate(() => {
      const grid = document.querySelector('.MuiTableContainer-root');
      return { window: [innerWidth, innerHeight], fits: grid.scrollWidth <= grid.clientWidth, date: new Date(2026, 11, 16).toLocaleDateString() };
    }), { window: [1280, 800], fits: true, date: '16/12/2026' });

    // The fourth line is selected; the first goes to 2, the second becomes a return of one.
    for (let step = 0; step < 3; step += 1) await press(page, 'ArrowUp', 'Control');
    await press(page, 'ArrowUp', 'Alt');
    await press(page, 'ArrowDown', 'Control');
    await press(page, 'q', 'Control');
    await page.keyboard.type('-1');
    await page.keyboard.press('Enter');
    await focusIn(page, 'barcode');
    assert.deepEqual(await quantities(page), ['2', '-1', '1', '1']);

    await press(page, 'F9');
    await focusIn(page, 'gstin');
    await page.keyboard.type(GSTIN);
    await press(page, 'F7');
    await focusIn(page, 'cashAmount');
    await page.keyboard.type('100000');

    const number = await billNumber(page);
    const net = await page.evaluate(() => document.body.innerText.match(/NET: ₹ ([\d,.]+)/)[1]);
    await press(page, 'F10');
    await printDialog(page);
    await shown(page, number);
    await page.waitForFunction(() => [...document.querySelectorAll('[role="dialog"] button')].some((b) => b.textContent.trim() === 'Print' && !b.disabled), WAIT);
    // No printer is picked on this terminal yet: the print key asks once with the system dialog,
    // which is cancelled here. The key settles only once that dialog is answered.
    const printed = press(page, 'Enter', 'Control');
    await terminal.answerDialog('^Print$', 'Escape');
    await printed;
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('[role="dialog"]'), WAIT);
    await focusIn(page, 'barcode');
    await lineCount(page, 0);
    await page.waitForFunction((n) => [...document.querySelectorAll('label')].find((e) => e.textContent === 'Bill No')?.control?.value !== n, WAIT, number);

    const [sale] = sqlite(service.databaseFile, `SELECT invoice_type AS type, customer_gstin AS gstin, grand_total AS total FROM sales WHERE invoice_number = '${number}' AND status = 'final'`);
    assert.deepEqual({ type: sale.type, gstin: sale.gstin }, { type: 'B2B', gstin: GSTIN });
    assert.equal(sale.total.toFixed(2), net.replace(/,/g, ''));
    assert.deepEqual(storedLines(service, number).map((line) => line.qty), [2, -1, 1, 1]);
    assert.deepEqual(storedLines(service, number).slice(0, 3).map((line) => line.variantId), items.slice(0, 3).map((item) => item.variantId));
    assert.equal(await page.evaluate(() => window.mousePresses), 0);
  });

  it('saves a draft, reopens it from the drafts list and finishes it', async () => {
    const { page } = terminal;
    await focusIn(page, 'barcode');
    await scan(page, items[0].barcode, 1);
    await scan(page, items[1].barcode, 2);
    await press(page, 's', 'Control');
    await shown(page, 'Draft saved');
    await lineCount(page, 0);
    await focusIn(page, 'barcode');

    await press(page, 'd', 'Control');
    await page.waitForSelector('[role="menu"] [role="menuitem"]:not([aria-disabled="true"])', WAIT);
    await page.waitForFunction(() => document.activeElement?.getAttribute('role') === 'menuitem', WAIT);
    await page.keyboard.press('Enter');
    await lineCount(page, 2);
    await focusIn(page, 'barcode');
    await page.waitForFunction(() => !document.querySelector('.MuiModal-root'), WAIT);

    await press(page, 'F10');
    await printDialog(page);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('[role="dialog"]'), WAIT);
    await focusIn(page, 'barcode');
    await lineCount(page, 0);

    const [latest] = sqlite(service.databaseFile, "SELECT invoice_number AS number FROM sales WHERE status = 'final' ORDER BY id DESC LIMIT 1");
    assert.deepEqual(storedLines(service, latest.number).map((line) => [line.variantId, line.qty]),
      items.slice(0, 2).map((item) => [item.variantId, 1]));
    assert.equal(await page.evaluate(() => window.mousePresses), 0);
  });

  it('takes codes scanned while a dialog holds the focus onto the bill, and leaves a person\'s typing in the dialog\'s field', async () => {
    const { page } = terminal;
    await focusIn(page, 'barcode');
    await lineCount(page, 0);
    // The gaps between the keys as the window saw them, to say so when a scan was not taken as one.
    await page.evaluate(() => {
      window.keyTimes = [];
      window.addEventListener('keydown', (event) => window.keyTimes.push(Math.round(event.timeStamp)), true);
    });
    const scanned = async (barcode, lines) => {
      await page.evaluate(() => { window.keyTimes = []; });
      await page.keyboard.type(barcode);
      await page.keyboard.press('Enter');
      try {
        await lineCount(page, lines);
      } catch (error) {
        const times = await page.evaluate(() => window.keyTimes);
        throw new Error(`the scan did not reach the bill; key gaps ${JSON.stringify(times.slice(1).map((t, i) => t - times[i]))}: ${error.message}`);
      }
    };

    await press(page, 'F1');
    await page.waitForSelector('[role="dialog"]', WAIT);
    await scanned(items[0].barcode, 1);
    assert.ok(await page.$('[role="dialog"]'), 'the keys stay open');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('[role="dialog"]'), WAIT);

    await press(page, 'l', 'Control');
    const field = await page.waitForFunction(() => [...document.querySelectorAll('label')].find((e) => e.textContent === 'Invoice Number')?.control, WAIT);
    await page.waitForFunction((f) => document.activeElement === f, WAIT, field);
    await page.keyboard.type('MFH-1', { delay: 120 });
    await scanned(items[1].barcode, 2);
    assert.equal(await field.evaluate((input) => input.value), 'MFH-1', 'the typed number stays as typed, the scan took nothing from it');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('[role="dialog"]'), WAIT);
    await focusIn(page, 'barcode');
    assert.deepEqual(await quantities(page), ['1', '1']);

    await press(page, 'd', 'Control');
    await page.waitForSelector('[role="menu"]', WAIT);
    await scanned(items[2].barcode, 3);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('.MuiModal-root'), WAIT);

    // Saved, the print dialog open over the next bill: the next customer's scan is on that bill.
    const number = await billNumber(page);
    await press(page, 'F10');
    await printDialog(page);
    await shown(page, number);
    await page.waitForFunction((n) => [...document.querySelectorAll('label')].find((e) => e.textContent === 'Bill No')?.control?.value !== n, WAIT, number);
    await scanned(items[3].barcode, 1);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('[role="dialog"]'), WAIT);
    await focusIn(page, 'barcode');
    assert.deepEqual(storedLines(service, number).map((line) => [line.variantId, line.qty]), items.slice(0, 3).map((item) => [item.variantId, 1]));
    assert.deepEqual(await quantities(page), ['1']);
  });

  it('takes cash out of the drawer by key, in the shift opened with its opening cash at sign-in', async () => {
    const { page } = terminal;
    await focusIn(page, 'barcode');
    await press(page, 'F7', 'Control');
    await shown(page, 'Cash in / out');
    await page.waitForFunction(() => document.activeElement?.closest('[role="dialog"]')?.textContent.includes('Cash in / out')
      && document.activeElement.tagName === 'INPUT', WAIT);
    await page.keyboard.type('150', { delay: 120 });
    await page.keyboard.press('Tab');
    await page.keyboard.type('Tea for the staff', { delay: 60 });
    await page.keyboard.press('Enter');
    await shown(page, 'Cash out recorded');
    await page.waitForFunction(() => !document.querySelector('[role="dialog"]'), WAIT);
    await focusIn(page, 'barcode');

    assert.deepEqual(sqlite(counter.offlineFile, 'SELECT opening_float AS openingFloat, closed_at AS closedAt FROM shifts'),
      [{ openingFloat: 200000, closedAt: null }]);
    assert.deepEqual(sqlite(counter.offlineFile, 'SELECT kind, amount, reason FROM cash_movements'),
      [{ kind: 'out', amount: 15000, reason: 'Tea for the staff' }]);
    assert.deepEqual(sqlite(counter.offlineFile, "SELECT op_type AS opType FROM sync_queue WHERE op_type LIKE 'shift.%' ORDER BY created_at")
      .map((entry) => entry.opType), ['shift.open', 'shift.cashMovement']);
    assert.equal(await page.evaluate(() => window.mousePresses), 0);
  });
});
