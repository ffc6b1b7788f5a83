// The terminal's own printers against a real print queue: a scheduler of the test's own with a
// receipt queue and an A4 queue that write each job to a file. The host lists them, the cashier
// picks one per format in the print dialog, the terminal keeps the choice, and "Print" then
// goes straight to it (a system dialog would hold the print until answered), on a page of the
// paper's own size, read back from what the queue received.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { openGarmentCounter, waitForBill } from '../lib/counter.mjs';
import { choose, readPdf } from '../lib/printDialog.mjs';
import { printQueueUnavailable, startPrintQueue } from '../lib/printQueue.mjs';
import { clickButton, fieldValue, scan, waitForScreen, waitForText } from '../lib/screens.mjs';
import { sqlite } from '../lib/sqlite.mjs';
import { startTerminal } from '../lib/terminal.mjs';

const WAIT = { timeout: 20000 };

/** The web view's own storage folders under a home: what a hard kill can leave behind unwritten. */
function webViewStorage(home) {
  return fs.readdirSync(home, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isDirectory() && entry.name === 'Local Storage')
    .map((entry) => path.join(entry.parentPath ?? entry.path, entry.name));
}
const unavailable = printQueueUnavailable();

/** The share of a printed page's dots that are dark, read from the page rendered in grey. */
function inkOf(pdfFile) {
  const picture = execFileSync('pdftoppm', ['-r', '50', '-f', '1', '-l', '1', '-gray', pdfFile]);
  // A binary PGM: "P5", width, height, the largest value, then one byte a dot.
  const header = picture.subarray(0, 64).toString('latin1').match(/^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/);
  const dots = picture.subarray(header[0].length);
  return dots.reduce((dark, dot) => dark + (dot < 128 ? 1 : 0), 0) / dots.length;
}

describe('printing on a real print queue', { skip: unavailable ?? false }, () => {
  let queue;
  let counter;
  let files;

  before(async () => {
    queue = await startPrintQueue();
    files = { receipt: queue.add('Counter_Roll'), a4: queue.add('Office_A4') };
    counter = await openGarmentCounter();
    // Nothing has asked for the printers yet: the terminal's first question goes to this scheduler.
    queue.serve(counter.home);
  });
  after(async () => {
    await counter?.stop();
    await queue?.stop();
  });

  it('lists the queues, keeps the one picked for each format, and prints on it without the dialog at the paper\'s size', async () => {
    const { page } = counter.terminal;
    const [item] = sqlite(counter.offlineFile, "SELECT barcode, name FROM products WHERE module_code = 'POS_GARMENT' AND barcode <> '' AND stock > 5 ORDER BY barcode LIMIT 1");
    await scan(page, item.barcode);
    await waitForText(page, item.name);
    await clickButton(page, 'SAVE & PRINT');
    await page.waitForFunction(() => [...document.querySelectorAll('[role="dialog"] button')].some((b) => b.textContent.trim() === 'Print' && !b.disabled), WAIT);

    for (const { format, paper, printerList, queueName, file, widthMm, heightMm, storageKey } of [
      { format: 'Thermal Receipt', paper: '80mm (Thermal)', printerList: 'Receipt Printer', queueName: 'Counter_Roll', file: files.receipt, widthMm: 80, storageKey: 'tavorin_receipt_printer' },
      { format: 'Tax Invoice (A4)', paper: 'A4 (Standard)', printerList: 'A4 Printer', queueName: 'Office_A4', file: files.a4, widthMm: 210, heightMm: 297, storageKey: 'tavorin_a4_printer' },
    ]) {
      await choose(page, 'Invoice Format', format);
      await choose(page, 'Paper Size', paper);
      await choose(page, printerList, queueName);
      assert.equal(await page.evaluate((key) => localStorage.getItem(key), storageKey), queueName);
      await clickButton(page, 'Print');
      await queue.finished(file);
      const printed = readPdf(file);
      assert.ok(Math.abs(printed.widthMm - widthMm) < 0.5, `${queueName}: page ${printed.widthMm} mm wide`);
      if (heightMm) assert.ok(Math.abs(printed.heightMm - heightMm) < 0.5, `${queueName}: page ${printed.heightMm} mm long`);
      else assert.equal(printed.pages, 1, `${queueName}: a receipt is one page as long as the bill`);
    }
    await clickButton(page, 'Done');
    await page.waitForFunction(() => !document.querySelector('[role="dialog"]'), WAIT);
  });

  it('after a restart that lost the web view\'s storage, still prints on the picked printer, and the last bill again', async () => {
    await counter.terminal.stop();
    const lost = webViewStorage(counter.home);
    assert.ok(lost.length > 0, 'the web view kept its storage under the home');
    for (const folder of lost) fs.rmSync(folder, { recursive: true, force: true });
    counter.terminal = await startTerminal({ display: counter.display, home: counter.home, apiBaseUrl: counter.service.apiBaseUrl, keyring: true });
    const { page } = counter.terminal;
    await waitForScreen(page, 'Tavorin', '/billing');
    assert.equal(await page.evaluate(() => localStorage.getItem('tavorin_a4_printer')), 'Office_A4');

    await page.keyboard.down('Control');
    await page.keyboard.press('l');
    await page.keyboard.up('Control');
    await waitForText(page, 'Reprint a Bill');
    await clickButton(page, 'Reprint Last Bill');
    await page.waitForFunction(() => document.querySelector('[role="dialog"] [data-testid="duplicate-mark"]'), WAIT);
    await page.waitForFunction(() => [...document.querySelectorAll('[role="dialog"] button')].some((b) => b.textContent.trim() === 'Print' && !b.disabled), WAIT);
    await choose(page, 'Invoice Format', 'Thermal Receipt');
    await choose(page, 'Paper Size', '80mm (Thermal)');
    // Kept, not picked again: the list already shows the queue chosen before the restart.
    await page.waitForFunction(() => [...document.querySelectorAll('[role="dialog"] [role="combobox"]')].some((box) => box.textContent === 'Counter_Roll'), WAIT);
    fs.rmSync(files.receipt, { force: true });
    await clickButton(page, 'Print');
    await queue.finished(files.receipt);
    // A printer's job carries the page as a picture, so the mark is read in the dialog and the size from the job.
    const printed = readPdf(files.receipt);
    assert.ok(Math.abs(printed.widthMm - 80) < 0.5 && printed.pages === 1, `a one-page 80 mm receipt: ${JSON.stringify(printed)}`);
    await clickButton(page, 'Done');
  });

  it('prints a bill saved with the receipt printer picked straight on it, and a scan 150 ms later goes onto the next bill', async () => {
    const { page } = counter.terminal;
    const [first, next] = sqlite(counter.offlineFile, "SELECT barcode, name FROM products WHERE module_code = 'POS_GARMENT' AND barcode <> '' AND stock > 5 ORDER BY barcode LIMIT 2");
    await scan(page, first.barcode);
    await waitForBill(page, [[first.barcode, 1]]);
    const number = await fieldValue(page, 'Bill No');
    fs.rmSync(files.receipt, { force: true });
    const jobsBefore = queue.jobs(files.receipt);

    await clickButton(page, 'SAVE & PRINT');
    await new Promise((resolve) => setTimeout(resolve, 150));
    // The next customer's item, typed into whatever holds the focus: the barcode field.
    await page.keyboard.type(next.barcode);
    await page.keyboard.press('Enter');

    await waitForBill(page, [[next.barcode, 1]]);
    await queue.finished(files.receipt);
    await page.waitForFunction(() => !document.querySelector('[data-testid="straight-print"]'), WAIT);
    const stored = sqlite(counter.service.databaseFile, `SELECT json_extract(i.payload, '$.barcode') AS barcode, i.qty FROM sale_items i
      JOIN sales s ON s.id = i.sale_id WHERE s.invoice_number = '${number}' AND s.status = 'final' ORDER BY i.line_no`);
    assert.deepEqual(stored.map((row) => [row.barcode, row.qty]), [[first.barcode, 1]]);
    assert.equal(queue.jobs(files.receipt) - jobsBefore, 1, 'one print job for the saved bill');
    const printed = readPdf(files.receipt);
    assert.ok(Math.abs(printed.widthMm - 80) < 0.5 && printed.pages === 1, `a one-page 80 mm receipt: ${JSON.stringify(printed)}`);
    // The receipt laid out off screen is what reached the paper: the page carries ink, not a blank roll.
    assert.ok(inkOf(files.receipt) > 0.01, `the receipt is printed, not blank (${inkOf(files.receipt)} of the page dark)`);
    assert.equal(await page.$('[role="dialog"]'), null, 'no dialog opened');
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('data-key-target')), 'barcode', 'the barcode field kept the focus');
  });
});
