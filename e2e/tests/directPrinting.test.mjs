// Receipts sent straight to receipt printers as ESC/POS commands, in the real window: a network
// printer of the test's own (a TCP listener recording what it is sent), one that is switched
// off, and a raw queue of a print scheduler of the test's own.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { closePrintDialog, openGarmentCounter } from '../lib/counter.mjs';
import { addNetworkPrinter as addPrinterOnPort, closedPort, startNetworkPrinter } from '../lib/networkPrinter.mjs';
import { choose } from '../lib/printDialog.mjs';
import { printQueueUnavailable, startPrintQueue } from '../lib/printQueue.mjs';
import { clickButton, fieldValue, fill, scan, waitForText } from '../lib/screens.mjs';
import { sqlite } from '../lib/sqlite.mjs';
import { until } from '../lib/until.mjs';

const WAIT = { timeout: 20000 };


async function addNetworkPrinter(page, port) {
  await addPrinterOnPort(page, port, { fill, clickButton }, WAIT);
}

async function saveBillAndOpenDialog(page, item) {
  await scan(page, item.barcode);
  await waitForText(page, item.name);
  const number = await fieldValue(page, 'Bill No');
  await clickButton(page, 'SAVE & PRINT');
  await page.waitForFunction((n) => document.querySelector('[role="dialog"]')?.innerText.includes(n), WAIT, number);
  await page.waitForFunction(() => [...document.querySelectorAll('[role="dialog"] button')].some((b) => b.textContent.trim() === 'Print' && !b.disabled), WAIT);
  return number;
}

/** Ticks or unticks "Print as image" of the chosen receipt printer. */
async function setImageMode(page, on) {
  const box = await page.waitForFunction(() => [...document.querySelectorAll('[data-testid="receipt-printer-options"] label')]
    .find((label) => label.textContent === 'Print as image')?.querySelector('input'), WAIT);
  if (await box.evaluate((input) => input.checked) !== on) await box.evaluate((input) => input.click());
  await page.waitForFunction((input, want) => input.checked === want, WAIT, box, on);
}

const ESC_POS_CUT = Buffer.from([0x1d, 0x56, 0x01]);

/** The Code 128 symbols zbarimg reads on raster blocks of one width, stacked as the paper prints them. */
function code128In(rasters) {
  const widthDots = rasters[0].widthDots;
  const rows = [];
  for (const raster of rasters) {
    for (let y = 0; y < raster.height; y += 1) {
      const row = raster.dots.subarray(y * widthDots / 8, (y + 1) * widthDots / 8);
      rows.push([...row].flatMap((byte) => [7, 6, 5, 4, 3, 2, 1, 0].map((bit) => (byte >> bit) & 1)).join(' '));
    }
  }
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tavorin-raster-'));
  try {
    const file = path.join(folder, 'receipt.pbm');
    fs.writeFileSync(file, `P1\n${widthDots} ${rows.length}\n${rows.join('\n')}\n`);
    return execFileSync('zbarimg', ['--raw', '-q', '-Sdisable', '-Scode128.enable', file], { encoding: 'utf8' }).split('\n').filter(Boolean);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

describe('direct ESC/POS receipts in the real window', () => {
  let counter;
  let printer;
  let item;
  let queue;
  let rawQueueFile;

  before(async () => {
    printer = await startNetworkPrinter();
    counter = await openGarmentCounter();
    // The host's printer list asks the scheduler it first met: this one, before any dialog opens.
    if (!printQueueUnavailable()) {
      queue = await startPrintQueue();
      rawQueueFile = queue.add('Counter_Raw');
      queue.serve(counter.home);
    }
    [item] = sqlite(counter.offlineFile, "SELECT barcode, name FROM products WHERE module_code = 'POS_GARMENT' AND barcode <> '' AND stock > 5 ORDER BY barcode LIMIT 1");
  });
  after(async () => {
    await counter?.stop();
    await printer?.close();
    await queue?.stop();
  });

  it('shows the open bill\'s UPI payment QR beside the total, and it reads back as the bill\'s payment link', async () => {
    const { page } = counter.terminal;
    await scan(page, item.barcode);
    await waitForText(page, item.name);
    const number = await fieldValue(page, 'Bill No');
    const net = await page.waitForFunction(() => document.body.innerText.match(/NET: ₹ ([\d.]+)/)?.[1], WAIT);
    await page.waitForSelector('[data-testid="upi-qr"] svg', WAIT);
    // The whole window, as the customer sees it: the QR is the only code on it.
    const picture = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'tavorin-qr-')), 'screen.png');
    await page.screenshot({ path: picture });
    let read;
    try {
      read = execFileSync('zbarimg', ['--quiet', '--raw', picture], { encoding: 'utf8' }).trim();
    } finally {
      fs.rmSync(path.dirname(picture), { recursive: true, force: true });
    }
    const link = new URL(read);
    assert.equal(link.protocol, 'upi:');
    assert.deepEqual(Object.fromEntries(link.searchParams), {
      pa: 'mehtaretail@okhdfcbank', pn: 'Mehta Retail Group', am: Number(await net.jsonValue()).toFixed(2), cu: 'INR', tn: number, tr: number,
    });
    // The bill goes on to be printed by the next test.
    await page.evaluate(() => document.querySelector('#BarCode')?.focus());
  });

  it('prints the saved bill on the network printer on the print key', async () => {
    const { page } = counter.terminal;
    const number = await saveBillAndOpenDialog(page, item);
    await addNetworkPrinter(page, printer.port);
    await page.waitForSelector('[data-testid="receipt-printer-options"]', WAIT);

    // How soon it gets there is a figure of the bench (SAVE & PRINT to the receipt at the printer).
    await page.keyboard.down('Control');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Control');
    await until('the receipt at the printer', () => printer.jobs.some((job) => job.done));
    const [job] = printer.jobs;
    const text = job.bytes.toString('latin1');
    assert.ok(text.includes(number), 'the receipt carries the bill number');
    // GS k, Code 128 (73) with its length, in code set B: the number for the return dialog's scanner.
    assert.ok(text.includes(`\x1dkI${String.fromCharCode(number.length + 2)}{B${number}`), 'the receipt prints the bill number as a Code 128 barcode');
    assert.ok(text.includes(item.name.slice(0, 20)), 'the receipt names the item');
    assert.deepEqual(job.bytes.subarray(-3), ESC_POS_CUT, 'the cut comes last');
    assert.equal(await page.$('[role="dialog"] [role="alert"]'), null);
    await closePrintDialog(page);
  });

  it('prints the next bill straight on the picked printer without the dialog; ticking "Preview before printing" brings the dialog back', async () => {
    const { page } = counter.terminal;
    await scan(page, item.barcode);
    await waitForText(page, item.name);
    const number = await fieldValue(page, 'Bill No');
    const before = printer.jobs.length;
    await clickButton(page, 'SAVE & PRINT');
    await until('the receipt at the printer', () => printer.jobs.length > before && printer.jobs.at(-1).done);
    assert.ok(printer.jobs.at(-1).bytes.toString('latin1').includes(number), 'the receipt carries the bill number');
    await page.waitForFunction(() => !document.querySelector('[data-testid="straight-print"]'), WAIT);
    assert.equal(printer.jobs.length, before + 1);
    assert.equal(await page.$('[role="dialog"]'), null, 'no dialog opened');

    // The tests after this one choose printers in the dialog after each save: the preview stays on for them.
    await page.keyboard.down('Control');
    await page.keyboard.press('l');
    await page.keyboard.up('Control');
    await clickButton(page, 'Reprint Last Bill');
    const box = await page.waitForFunction(() => [...document.querySelectorAll('[role="dialog"] label')]
      .find((label) => label.textContent === 'Preview before printing')?.querySelector('input'), WAIT);
    await box.evaluate((input) => input.click());
    await page.waitForFunction(() => localStorage.getItem('tavorin_print_preview') === 'on', WAIT);
    await closePrintDialog(page);
  });

  it('shows a switched-off printer\'s error, and the sale is on the service once', async () => {
    const { page } = counter.terminal;
    const number = await saveBillAndOpenDialog(page, item);
    await addNetworkPrinter(page, await closedPort());

    // The host gives up on a printer that never answers within its limit (its own tests hold it
    // to that); one that refuses says so at once.
    await clickButton(page, 'Print');
    const alert = await page.waitForSelector('[role="dialog"] [role="alert"]', { timeout: 30000 });
    assert.match(await alert.evaluate((e) => e.textContent), /cannot be reached|did not answer/);
    assert.equal(sqlite(counter.service.databaseFile, `SELECT COUNT(*) AS n FROM sales WHERE invoice_number = '${number}' AND status = 'final'`)[0].n, 1);
    await closePrintDialog(page);
  });

  it('prints "Test print" as a raster image at the head\'s width in image mode, the Hindi line drawn, not replaced by "?"', async () => {
    const { page } = counter.terminal;
    await saveBillAndOpenDialog(page, item);
    await addNetworkPrinter(page, printer.port);
    await page.waitForSelector('[data-testid="receipt-printer-options"]', WAIT);
    await setImageMode(page, true);
    const before = printer.jobs.length;
    await clickButton(page, 'Test print');
    await until('the test print at the printer', () => printer.jobs.length > before && printer.jobs.at(-1).done);
    const bytes = printer.jobs.at(-1).bytes;
    // GS v 0 blocks: each with its width in bytes and height in dots, then one bit a dot. What is
    // not raster is commands only: no text, so nothing stood in for a character as "?".
    const rasters = [];
    const commands = [];
    for (let at = 0; at < bytes.length;) {
      if (bytes[at] === 0x1d && bytes[at + 1] === 0x76 && bytes[at + 2] === 0x30) {
        const widthBytes = bytes.readUInt16LE(at + 4);
        const height = bytes.readUInt16LE(at + 6);
        rasters.push({ widthDots: widthBytes * 8, height, dots: bytes.subarray(at + 8, at + 8 + widthBytes * height) });
        at += 8 + widthBytes * height;
      } else {
        commands.push(bytes[at]);
        at += 1;
      }
    }
    assert.ok(rasters.length > 0, 'the receipt is sent as a raster image');
    for (const raster of rasters) assert.equal(raster.widthDots, 576, 'as wide as an 80 mm head');
    const total = rasters.reduce((sum, raster) => sum + raster.widthDots * raster.height, 0);
    const black = rasters.reduce((sum, raster) => sum + raster.dots.reduce((count, byte) => count + byte.toString(2).replace(/0/g, '').length, 0), 0);
    assert.ok(black > 0.01 * total, `the image is not blank (${black} of ${total} dots black)`);
    assert.ok(!Buffer.from(commands).includes(0x3f), 'no text stood in as "?"');
    // The picture's barcode reads back as the receipt's number, as a scanner would read the paper.
    assert.deepEqual(code128In(rasters), ['TEST-PRINT']);
    // The printer's setup is kept on the terminal: back to text for the tests after this one.
    await setImageMode(page, false);
    assert.deepEqual(bytes.subarray(-3), ESC_POS_CUT);
    await closePrintDialog(page);
  });

  it('sends the same bytes to a raw queue of a print scheduler', { skip: printQueueUnavailable() ?? false }, async () => {
    const { page } = counter.terminal;
    await saveBillAndOpenDialog(page, item);
    const before = printer.jobs.length;
    await addNetworkPrinter(page, printer.port);
    await clickButton(page, 'Print');
    await until('the receipt at the network printer', () => printer.jobs.length > before && printer.jobs.at(-1).done);

    await choose(page, 'Receipt Printer', 'Counter_Raw');
    await choose(page, 'Prints as', 'Direct (ESC/POS)');
    await clickButton(page, 'Print');
    await queue.finished(rawQueueFile);
    assert.deepEqual(fs.readFileSync(rawQueueFile), printer.jobs.at(-1).bytes);
    await closePrintDialog(page);
  });

  it('a bill printed straight on a switched-off printer says so until closed, and Ctrl+L prints it as the original', async () => {
    const { page } = counter.terminal;
    // Back to printing straight, on a printer that does not answer.
    await page.keyboard.down('Control');
    await page.keyboard.press('l');
    await page.keyboard.up('Control');
    await clickButton(page, 'Reprint Last Bill');
    await addNetworkPrinter(page, await closedPort());
    const box = await page.waitForFunction(() => [...document.querySelectorAll('[role="dialog"] label')]
      .find((label) => label.textContent === 'Preview before printing')?.querySelector('input'), WAIT);
    await box.evaluate((input) => input.click());
    await page.waitForFunction(() => localStorage.getItem('tavorin_print_preview') === null, WAIT);
    await closePrintDialog(page);

    await scan(page, item.barcode);
    await waitForText(page, item.name);
    const number = await fieldValue(page, 'Bill No');
    await clickButton(page, 'SAVE & PRINT');
    await waitForText(page, `Bill ${number} is saved but did not print:`);
    assert.equal(await page.$('[role="dialog"]'), null, 'no dialog opened');
    assert.equal(sqlite(counter.service.databaseFile, `SELECT COUNT(*) AS n FROM sales WHERE invoice_number = '${number}' AND status = 'final'`)[0].n, 1);

    await page.keyboard.down('Control');
    await page.keyboard.press('l');
    await page.keyboard.up('Control');
    await waitForText(page, `Last bill, not printed: ${number}`);
    await clickButton(page, 'Reprint Last Bill');
    await page.waitForFunction((n) => document.querySelector('.print-area')?.innerText.includes(n), WAIT, number);
    assert.equal(await page.$('[role="dialog"] [data-testid="duplicate-mark"]'), null, 'the original, never printed, is no duplicate');
    await closePrintDialog(page);
  });
});
