// Scans at a counter whose catalogue was downloaded a moment ago, with the service behind a proxy
// that holds its answers: a barcode the catalogue holds shows its line from the cache at once,
// and the service's answer, when it comes with another price, sets the line right.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { openGarmentCounter, waitForBill } from '../lib/counter.mjs';
import { scan, waitForText } from '../lib/screens.mjs';
import { sqlite } from '../lib/sqlite.mjs';

/** The rate shown in the first line's cell. */
const shownRate = (page) => page.evaluate(() => Number(document.querySelector('input[aria-label="Rate of line 1"]')?.value));

describe('a scan with a freshly downloaded catalogue', () => {
  let counter;
  let item;

  before(async () => {
    counter = await openGarmentCounter({ holding: true });
    const { offlineFile } = counter;
    const { page } = counter.terminal;
    await page.waitForFunction(() => document.body.innerText.includes('Online'), { timeout: 30000 });
    const downloaded = () => sqlite(offlineFile, `SELECT 1 AS done FROM workspace_sync_state
      WHERE module_code = 'POS_GARMENT' AND needs_full_download = 0 AND last_sync_at <> ''`).length > 0;
    const deadline = Date.now() + 60000;
    while (!downloaded()) {
      assert.ok(Date.now() < deadline, 'the first download completes');
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    // An item whose barcode no other variant of the store shares.
    [item] = sqlite(counter.service.databaseFile, `SELECT barcode, sale_price AS rate FROM product_variants
      WHERE module_code = 'POS_GARMENT' AND barcode <> '' AND stock > 5
        AND barcode IN (SELECT barcode FROM product_variants GROUP BY store_id, barcode HAVING COUNT(*) = 1)
      ORDER BY barcode LIMIT 1`);
    assert.ok(item, 'the demo garment store has an item to sell');
    assert.equal(sqlite(offlineFile, `SELECT COUNT(*) AS n FROM products WHERE barcode = '${item.barcode}'`)[0].n, 1);
  });
  after(() => counter?.stop());

  it('shows the line from the cache while the service holds its answer, and corrects its rate when the service answers with another', async () => {
    const { page } = counter.terminal;
    const { proxy, service } = counter;
    // The price changes on the service after the download, without a change time a delta would
    // bring: only the scan's own question learns of it. Nothing reaches the service while it restarts.
    proxy.hold(() => true);
    await service.restartAfter((databaseFile) => {
      sqlite(databaseFile, `UPDATE product_variants SET sale_price = sale_price + 25 WHERE barcode = '${item.barcode}'`);
    });
    proxy.release();
    await page.waitForFunction(() => document.body.innerText.includes('Online'), { timeout: 30000 });

    proxy.hold((request) => request.url.includes('/products/suggest'));
    await scan(page, item.barcode);
    await waitForBill(page, [[item.barcode, 1]]);
    assert.equal(await shownRate(page), item.rate);
    // The service was asked in the background, and its answer waits.
    await proxy.firstHeld();
    assert.equal(await shownRate(page), item.rate);

    proxy.release();
    await page.waitForFunction((rate) => Number(document.querySelector('input[aria-label="Rate of line 1"]')?.value) === rate,
      { timeout: 15000 }, item.rate + 25);
    await waitForText(page, 'Updated from the service');
    await waitForBill(page, [[item.barcode, 1]]);
  });
});
