// Selling in the real window against the local billing service: a scanned item saved online and
// sent to print, then a sale made while the service does not answer, uploaded once it answers again.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { openGarmentCounter } from '../lib/counter.mjs';
import { sqlite } from '../lib/sqlite.mjs';
import { clickButton, fieldValue, scan, waitForText } from '../lib/screens.mjs';

describe('billing', () => {
  let counter;
  let service;
  let terminal;
  let offlineFile;
  let item;

  before(async () => {
    counter = await openGarmentCounter();
    ({ service, terminal, offlineFile } = counter);
    // An item of the first download, with stock to sell.
    [item] = sqlite(offlineFile, "SELECT barcode, name FROM products WHERE module_code = 'POS_GARMENT' AND barcode <> '' AND stock > 5 ORDER BY barcode LIMIT 1");
    assert.ok(item, 'the garment catalogue was downloaded');
  });
  after(async () => {
    await counter?.stop();
  });

  it('saves a scanned item on the service, shows it for printing and starts the next bill', async () => {
    const { page } = terminal;
    await scan(page, item.barcode);
    await waitForText(page, item.name);
    const number = await fieldValue(page, 'Bill No');
    assert.ok(number, 'the bill has a number');

    await clickButton(page, 'SAVE & PRINT');
    const dialog = await page.waitForSelector('[role="dialog"]', { timeout: 15000 });
    await page.waitForFunction((d, n) => d.innerText.includes(n), { timeout: 15000 }, dialog, number);
    assert.deepEqual(sqlite(service.databaseFile, `SELECT status, source FROM sales WHERE invoice_number = '${number}'`),
      [{ status: 'final', source: 'online' }]);

    // No printer picked on this terminal yet: the first print asks with the system dialog.
    for (let time = 0; time < 2; time += 1) {
      // The click settles only once the dialog is answered.
      const clicked = clickButton(page, 'Print');
      await terminal.answerDialog('^Print$', 'Escape');
      await clicked;
    }
    assert.equal(await page.evaluate(() => localStorage.getItem('tavorin_receipt_printer')), null);

    await clickButton(page, 'Done');
    await page.waitForFunction((n) => {
      const field = [...document.querySelectorAll('label')].find((e) => e.textContent === 'Bill No')?.control;
      return field && field.value && field.value !== n;
    }, { timeout: 15000 }, number);
  });

  it('sells while the service does not answer, and uploads the sale once it answers again', async () => {
    const { page } = terminal;
    service.pause();
    try {
      // The control rechecks the connection every few seconds; a probe gives up after four.
      await waitForText(page, 'Offline', 30000);
      await scan(page, item.barcode);
      await waitForText(page, item.name);
      await clickButton(page, 'SAVE & PRINT');
      await page.waitForSelector('[role="dialog"]', { timeout: 15000 });
      await clickButton(page, 'Done');
    } finally {
      service.resume();
    }
    const [queued] = sqlite(offlineFile, "SELECT json_extract(payload, '$.invoiceNumber') AS number, status FROM sync_queue WHERE op_type = 'sale.final'");
    assert.equal(queued.status, 'pending');
    assert.equal(sqlite(service.databaseFile, `SELECT COUNT(*) AS n FROM sales WHERE invoice_number = '${queued.number}'`)[0].n, 0);

    await waitForText(page, 'Online', 30000);
    await clickButton(page, 'Upload');
    for (let i = 0; i < 100 && sqlite(offlineFile, "SELECT status FROM sync_queue WHERE op_type = 'sale.final'")[0].status !== 'completed'; i += 1) {
      await new Promise((r) => setTimeout(r, 200));
    }
    assert.deepEqual(sqlite(offlineFile, "SELECT status FROM sync_queue WHERE op_type = 'sale.final'"), [{ status: 'completed' }]);
    assert.deepEqual(sqlite(service.databaseFile, `SELECT status, source FROM sales WHERE invoice_number = '${queued.number}'`),
      [{ status: 'final', source: 'offline_sync' }]);
  });
});
