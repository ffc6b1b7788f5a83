// A busy counter in the real window: a scanner typing at full speed while the service answers,
// hangs or refuses connections, and an item scanned while a save is in flight. Every scanned
// item must land on exactly one bill, checked on the service's stored sale or the terminal's queue.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { closePrintDialog, openGarmentCounter, waitForBill } from '../lib/counter.mjs';
import { sqlite } from '../lib/sqlite.mjs';
import { clickButton } from '../lib/screens.mjs';

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** The text field with this label. */
async function field(page, label) {
  const handle = await page.waitForFunction((l) => [...document.querySelectorAll('label')].find((e) => e.textContent === l)?.control,
    { timeout: 15000 }, label);
  return handle.asElement();
}

/** A scanner: each character 5 ms after the last, then Enter, the next code 40 ms later. */
async function scanFast(page, barcodes) {
  const input = await field(page, '#BarCode');
  for (const barcode of barcodes) {
    await input.type(barcode, { delay: 5 });
    await page.keyboard.press('Enter');
    await pause(40);
  }
}

/** The lines a run of scans makes: [barcode, quantity] in the order first scanned. */
function linesOf(scanned) {
  const lines = [];
  for (const barcode of scanned) {
    const line = lines.find(([code]) => code === barcode);
    if (line) line[1] += 1;
    else lines.push([barcode, 1]);
  }
  return lines;
}

function billNumber(page) {
  return page.evaluate(() => [...document.querySelectorAll('label')].find((e) => e.textContent === 'Bill No')?.control?.value);
}

/** Waits for the print dialog of the bill with this number, closes it and waits for the next bill. */
async function printedAndNext(page, number) {
  const dialog = await page.waitForSelector('[role="dialog"]', { timeout: 30000 });
  await page.waitForFunction((d, n) => d.innerText.includes(n), { timeout: 30000 }, dialog, number);
  await closePrintDialog(page);
  await page.waitForFunction((n) => {
    const value = [...document.querySelectorAll('label')].find((e) => e.textContent === 'Bill No')?.control?.value;
    return value && value !== n;
  }, { timeout: 15000 }, number);
}

/** Presses SAVE & PRINT, and waits until the bill is printed and the next one is on screen. */
async function saveAndPrint(page, number) {
  await clickButton(page, 'SAVE & PRINT');
  await printedAndNext(page, number);
}

describe('a busy counter', () => {
  let counter;
  let service;
  let terminal;
  let offlineFile;
  let items;

  /** The lines of the service's final sale under this number: [barcode, qty]. */
  function storedLines(number) {
    return sqlite(service.databaseFile, `SELECT json_extract(i.payload, '$.barcode') AS barcode, i.qty FROM sale_items i
      JOIN sales s ON s.id = i.sale_id WHERE s.invoice_number = '${number}' AND s.status = 'final' ORDER BY i.line_no`)
      .map((row) => [row.barcode, row.qty]);
  }

  before(async () => {
    counter = await openGarmentCounter();
    ({ service, terminal, offlineFile } = counter);
    const { page } = terminal;
    // Eleven items of the first download with stock to sell, none a part of another's barcode.
    items = sqlite(offlineFile, `SELECT DISTINCT barcode FROM products WHERE module_code = 'POS_GARMENT' AND barcode <> ''
      AND stock > 20 ORDER BY barcode LIMIT 11`).map((row) => row.barcode);
    assert.equal(items.length, 11, 'the garment catalogue was downloaded');
    await page.waitForFunction(() => /^(?!INV-\\d{6}$)./.test([...document.querySelectorAll('label')]
      .find((e) => e.textContent === 'Bill No')?.control?.value ?? ''), { timeout: 15000 });
  });
  after(async () => {
    service?.resume();
    await counter?.stop();
  });

  it('takes ten barcodes at scanner speed, one repeated, and saves them all on the service', async () => {
    const { page } = terminal;
    const scanned = [...items.slice(0, 9), items[0]];
    await scanFast(page, scanned);
    await waitForBill(page, linesOf(scanned));
    const number = await billNumber(page);
    await saveAndPrint(page, number);
    assert.deepEqual(storedLines(number), linesOf(scanned));
  });

  it('puts an item scanned while SAVE & PRINT waits for the service on the next bill', async () => {
    const { page } = terminal;
    await scanFast(page, [items[0]]);
    await waitForBill(page, [[items[0], 1]]);
    const number = await billNumber(page);
    service.pause();
    try {
      await clickButton(page, 'SAVE & PRINT');
      await scanFast(page, [items[1]]);
      await pause(2000);
    } finally {
      service.resume();
    }
    await printedAndNext(page, number);
    assert.deepEqual(storedLines(number), [[items[0], 1]]);
    await waitForBill(page, [[items[1], 1]]);
  });

  it('takes every scan onto the bill from the cache while the service hangs, and saves them once it answers', async () => {
    const { page } = terminal;
    const scanned = items.slice(2, 11).concat(items[2]);
    service.pause();
    try {
      await scanFast(page, scanned);
      // Well under the service's own time-out: the scans were answered by the cache.
      await waitForBill(page, linesOf([items[1], ...scanned]), 5000);
    } finally {
      service.resume();
    }
    // The terminal may have found the service out of reach meanwhile: the sale goes to it once it is back.
    await page.waitForFunction(() => document.body.innerText.includes('Online'), { timeout: 30000 });
    const number = await billNumber(page);
    await saveAndPrint(page, number);
    assert.deepEqual(storedLines(number), linesOf([items[1], ...scanned]));
  });

  it('takes ten barcodes at scanner speed while the service refuses connections, and queues them all', async () => {
    const { page } = terminal;
    await service.stop();
    await page.waitForFunction(() => document.body.innerText.includes('Offline'), { timeout: 30000 });
    const scanned = [...items.slice(0, 9), items[0]];
    await scanFast(page, scanned);
    await waitForBill(page, linesOf(scanned));
    await clickButton(page, 'SAVE & PRINT');
    await page.waitForSelector('[role="dialog"]', { timeout: 30000 });
    await closePrintDialog(page);
    const [queued] = sqlite(offlineFile, "SELECT payload FROM sync_queue WHERE op_type = 'sale.final' ORDER BY rowid DESC LIMIT 1");
    const lines = JSON.parse(queued.payload).items.map((item) => [item.barcode, item.qty]);
    assert.deepEqual(lines, linesOf(scanned));
  });
});
