// The counter's day in the real window: the shift opened with ₹2,000, two bills online, one
// offline, a return (Ctrl+E) while the service does not answer; the X report (Ctrl+F8); the Z
// report (Ctrl+F9) with the drawer counted note by note ₹10 short, every figure and the
// difference shown and printed; once the service answers the Z report is on it once, and the
// next bill waits for a new shift.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { closePrintDialog, openGarmentCounter, waitForBill } from '../lib/counter.mjs';
import { choose, readPdf, savePdf } from '../lib/printDialog.mjs';
import { openShiftIfAsked, shiftState } from '../lib/shift.mjs';
import { startTerminal } from '../lib/terminal.mjs';
import { sqlite } from '../lib/sqlite.mjs';
import { clickButton, fieldValue, fill, scan, waitForScreen, waitForText } from '../lib/screens.mjs';
import { until } from '../lib/until.mjs';

const WAIT = { timeout: 30000 };
// The notes and coins of the count, as the Z report's fields name them, largest first.
const PIECES = [['note', 2000], ['note', 500], ['note', 200], ['note', 100], ['note', 50], ['note', 20], ['note', 10],
  ['coin', 5], ['coin', 2], ['coin', 1]];

const rupees = (paise) => `₹${(paise / 100).toLocaleString('en-IN', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;

async function pressWithControl(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

/**
 * Closes the open dialogs with their Close button. A click during a dialog's opening transition
 * may go nowhere on a loaded machine: the click goes again until the dialogs are gone.
 */
async function closeDialogs(page) {
  await until('the dialogs are closed', async () => {
    await page.evaluate(() => [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.trim() === 'Close')?.click());
    return page.waitForFunction(() => !document.querySelector('[role="dialog"]'), { timeout: 2000 }).then(() => true, () => false);
  }, 30000);
}

/** The text of the open dialog with this title. */
function dialogText(page, title) {
  return page.waitForFunction((t) => [...document.querySelectorAll('[role="dialog"]')]
    .find((dialog) => dialog.querySelector('h2')?.textContent === t)?.innerText, WAIT, title).then((handle) => handle.jsonValue());
}

/** The value of a row of a section of a report on screen. */
function rowValue(page, section, label) {
  return page.evaluate((s, l) => {
    const region = [...document.querySelectorAll('[role="dialog"] section')].find((e) => e.getAttribute('aria-label') === s);
    const row = [...(region?.querySelectorAll('p') ?? [])].find((e) => e.textContent === l);
    return row?.nextElementSibling?.textContent ?? null;
  }, section, label);
}

describe("the counter's day", () => {
  let counter;
  let items;
  const serviceRows = (statement) => sqlite(counter.service.databaseFile, statement);
  const terminalRows = (statement) => sqlite(counter.offlineFile, statement);

  before(async () => {
    counter = await openGarmentCounter();
    // Whole-rupee prices, so the drawer can be counted to the paisa in notes and coins.
    items = terminalRows(`SELECT barcode, name, variant_id AS variantId FROM products WHERE module_code = 'POS_GARMENT' AND barcode <> ''
      AND stock > 5 AND tax_rate > 0 AND rate = CAST(rate AS INTEGER) GROUP BY name ORDER BY barcode LIMIT 3`);
    assert.equal(items.length, 3, 'the catalogue holds taxed items at whole rupees');
  });
  after(async () => {
    await counter?.stop();
  });

  /** Sells the pieces, paid in cash; answers the bill's number. */
  async function sell(page, item, pieces = 1) {
    for (let piece = 0; piece < pieces; piece += 1) await scan(page, item.barcode);
    await waitForBill(page, [[item.barcode, pieces]]);
    const number = await fieldValue(page, 'Bill No');
    await clickButton(page, 'SAVE & PRINT');
    await closePrintDialog(page);
    await page.waitForFunction(() => !document.querySelector('.MuiDialog-root'), WAIT);
    return number;
  }

  /** Types the count of the drawer holding this cash into the Z report's fields, largest pieces first. */
  async function countDrawer(page, paise) {
    let left = paise;
    for (const [kind, value] of PIECES) {
      const pieces = Math.floor(left / (value * 100));
      left -= pieces * value * 100;
      if (pieces > 0) await fill(page, `₹${value} ${kind}`, String(pieces));
    }
    assert.equal(left, 0, 'whole rupees');
  }

  it('opens with ₹2,000, bills online and offline with a return, and closes with a Z report counted ₹10 short', async () => {
    const { page } = counter.terminal;
    assert.deepEqual(terminalRows('SELECT opening_float AS openingFloat, closed_at AS closedAt FROM shifts'), [{ openingFloat: 200000, closedAt: null }]);
    const bills = [await sell(page, items[0]), await sell(page, items[1], 2)];

    counter.service.pause();
    await waitForText(page, 'Offline', 30000);
    bills.push(await sell(page, items[2]));
    // The first bill's piece comes back, found offline in the terminal's own record; the money goes back in cash.
    await pressWithControl(page, 'e');
    await fill(page, 'Invoice Number', bills[0]);
    await clickButton(page, 'Find');
    await page.waitForSelector('[data-testid="return-line"]', WAIT);
    const quantity = await page.waitForSelector('[data-testid="return-qty-1"]', WAIT);
    await quantity.focus();
    await quantity.evaluate((e) => e.select());
    await page.keyboard.sendCharacter('1');
    await clickButton(page, 'Save Credit Note');
    await page.waitForFunction(() => document.querySelector('[role="dialog"]')?.innerText.includes('CREDIT NOTE'), WAIT);
    await closePrintDialog(page);

    // What the drawer should hold, from the terminal's own record of its documents.
    const sold = terminalRows('SELECT invoice_number AS number, grand_total AS total FROM final_sales_record ORDER BY sold_at');
    assert.deepEqual(sold.map((sale) => sale.number), bills);
    const [note] = terminalRows('SELECT credit_note_number AS number, grand_total AS total FROM credit_notes_record');
    const expected = 200000 + sold.reduce((sum, sale) => sum + Math.round(sale.total * 100), 0) - Math.round(note.total * 100);

    await pressWithControl(page, 'F8');
    const x = await dialogText(page, 'X report: the shift so far');
    assert.match(x, new RegExp(`Bills\\s+3\\s+First\\s+${bills[0]}\\s+Last\\s+${bills[2]}`));
    assert.match(x, new RegExp(`Credit notes\\s+1\\s+First\\s+${note.number}`));
    assert.equal(await rowValue(page, 'Cash drawer', 'Expected cash'), rupees(expected));
    assert.equal(await rowValue(page, 'Refunds', 'Cash'), rupees(Math.round(note.total * 100)));
    await clickButton(page, 'Close');
    await page.waitForFunction(() => !document.querySelector('[role="dialog"]'), WAIT);

    // The count: the expected cash less ₹10, note by note.
    await pressWithControl(page, 'F9');
    await dialogText(page, 'Z report: count the drawer and close the shift');
    await countDrawer(page, expected - 1000);
    await clickButton(page, 'Close shift');
    await waitForText(page, 'The counted cash differs from the expected cash: enter the reason.');
    await fill(page, 'Reason for the difference', 'Change given short');
    await clickButton(page, 'Close shift');

    const z = (await dialogText(page, 'Z report 1: the shift is closed')).replace(/\s+/g, ' ');
    for (const shown of [`Bills 3 First ${bills[0]} Last ${bills[2]}`, `Credit notes 1 First ${note.number}`, 'GST on sales', 'GST on returns',
      `Expected cash ${rupees(expected)}`, `Counted cash ${rupees(expected - 1000)}`, 'Difference (Short) ₹-10.00', 'Reason Change given short']) {
      assert.ok(z.includes(shown), `the Z report shows ${JSON.stringify(shown)}: ${z}`);
    }
    assert.deepEqual(terminalRows('SELECT z_number AS zNumber, closed_at IS NOT NULL AS closed FROM shifts'), [{ zNumber: 1, closed: 1 }]);

    // On the receipt roll and on A4, as the printing suite reads its pages back.
    await clickButton(page, 'Print');
    await dialogText(page, 'Print Z REPORT 1');
    for (const [paper, paperId] of [['80mm (Thermal)', '80mm'], ['A4 (Standard)', 'A4']]) {
      await choose(page, 'Paper Size', paper);
      const words = readPdf(await savePdf(page, { number: 'Z-1', templateId: 'shift_report', paperId })).words.map((word) => word.text).join(' ');
      for (const printed of ['Z REPORT 1', bills[0], bills[2], note.number, rupees(expected), '₹-10.00', 'Change given short']) {
        assert.ok(words.includes(printed), `${paper} prints ${printed}: ${words}`);
      }
    }
    await clickButton(page, 'Done');
    await closeDialogs(page);

    // No bill until the next shift is open.
    assert.equal(await shiftState(page), 'none');
    assert.equal(await page.$('[data-key-target="barcode"]'), null);

    counter.service.resume();
    await waitForText(page, 'Online', 30000);
    await clickButton(page, 'Upload');
    await until('the Z report reached the service', () => serviceRows("SELECT COUNT(*) AS n FROM shift_records WHERE kind = 'z_report'")[0].n === 1);
    await until('the queue is empty', () => terminalRows("SELECT COUNT(*) AS n FROM sync_queue WHERE status IN ('pending', 'failed')")[0].n === 0);
    const [stored] = serviceRows("SELECT payload FROM shift_records WHERE kind = 'z_report'");
    assert.deepEqual(Object.fromEntries(Object.entries(JSON.parse(stored.payload)).filter(([key]) => ['zNumber', 'expectedCash', 'countedCash', 'difference'].includes(key))),
      { zNumber: 1, expectedCash: expected, countedCash: expected - 1000, difference: -1000 });
    // The next shift opens with its own opening cash, and billing goes on.
    await page.focus('[aria-labelledby="opening-cash-title"] input');
    await page.keyboard.type('1500', { delay: 120 });
    await page.keyboard.press('Enter');
    await page.waitForSelector('[data-key-target="barcode"]', WAIT);
    assert.deepEqual(terminalRows('SELECT opening_float AS openingFloat, z_number AS zNumber FROM shifts ORDER BY opened_at'),
      [{ openingFloat: 200000, zNumber: 1 }, { openingFloat: 150000, zNumber: null }]);
    await sell(page, items[1]);
  });

  it('a kill of the terminal while the Z report is being made leaves the shift open with none, or closed by one', async () => {
    const zReportsOf = (shiftId) => terminalRows(`SELECT (SELECT COUNT(*) FROM z_reports WHERE shift_id = '${shiftId}') AS made,
      (SELECT closed_at IS NOT NULL FROM shifts WHERE id = '${shiftId}') AS closed,
      (SELECT COUNT(*) FROM sync_queue WHERE op_type = 'shift.zReport' AND json_extract(payload, '$.shiftId') = '${shiftId}') AS queued`)[0];
    const closedShifts = [];
    for (const delayMs of [0, 40, 150]) {
      let { page } = counter.terminal;
      await openShiftIfAsked(page, '1000');
      await sell(page, items[0]);
      const [{ id }] = terminalRows('SELECT id FROM shifts WHERE closed_at IS NULL');
      await pressWithControl(page, 'F9');
      await dialogText(page, 'Z report: count the drawer and close the shift');
      const expected = Math.round(Number((await rowValue(page, 'Cash drawer', 'Expected cash')).replace(/[₹,]/g, '')) * 100);
      await countDrawer(page, expected);
      const closing = clickButton(page, 'Close shift').catch(() => undefined);
      await new Promise((resolve) => setTimeout(resolve, delayMs));
      await counter.terminal.kill();
      await closing;

      const first = zReportsOf(id);
      assert.ok(first.made <= 1, `delay ${delayMs} ms: ${JSON.stringify(first)}`);
      assert.deepEqual([first.closed, first.queued], [first.made, first.made], `delay ${delayMs} ms: the shift closes with its Z report and its upload, or not at all`);
      counter.terminal = await startTerminal({ display: counter.display, home: counter.home, apiBaseUrl: counter.service.apiBaseUrl, keyring: true });
      ({ page } = counter.terminal);
      await waitForScreen(page, 'Tavorin', '/billing');
      assert.equal(await shiftState(page), first.made ? 'none' : 'open', `delay ${delayMs} ms: found as the kill left it`);
      if (!first.made) {
        // Still open: the cashier counts again and closes it now.
        await pressWithControl(page, 'F9');
        await dialogText(page, 'Z report: count the drawer and close the shift');
        await countDrawer(page, expected);
        await clickButton(page, 'Close shift');
        await page.waitForFunction(() => [...document.querySelectorAll('[role="dialog"] h2')].some((h) => / the shift is closed$/.test(h.textContent)), WAIT);
        await closeDialogs(page);
      }
      assert.deepEqual(zReportsOf(id), { made: 1, closed: 1, queued: 1 });
      closedShifts.push(id);
    }
    await clickButton(counter.terminal.page, 'Upload');
    await until('every Z report reached the service', () => serviceRows("SELECT COUNT(*) AS n FROM shift_records WHERE kind = 'z_report'")[0].n === 1 + closedShifts.length);
    for (const id of closedShifts) assert.equal(serviceRows(`SELECT COUNT(*) AS n FROM shift_records WHERE kind = 'z_report' AND shift_id = '${id}'`)[0].n, 1);
  });
});
