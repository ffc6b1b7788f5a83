// An outage that heals by itself: sales made while the service is down go up once it answers
// again, with no window event (the shop's line came back, the network card never went down)
// and no press of Upload.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { closePrintDialog, openGarmentCounter, waitForBill } from '../lib/counter.mjs';
import { sqlite } from '../lib/sqlite.mjs';
import { clickButton, scan, waitForText } from '../lib/screens.mjs';
import { demoPassword } from '../lib/service.mjs';

/** How many final sales of this device the service holds in the store, asked as the owner would. */
async function salesSynced(service, storeId, deviceId) {
  const call = async (path, init = {}) => (await fetch(`${service.apiBaseUrl}${path}`, init)).json();
  const { accessToken } = await call('/auth/login', {
    method: 'POST', headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: 'owner@demo.tavorin.test', password: demoPassword }),
  });
  const { data } = await call(`/sync/status?deviceId=${encodeURIComponent(deviceId)}`, {
    headers: { authorization: `Bearer ${accessToken}`, 'x-active-store-id': storeId, 'x-active-module-code': 'POS_GARMENT' },
  });
  return data.salesSynced;
}

describe('an outage that heals by itself', () => {
  let counter;

  before(async () => {
    counter = await openGarmentCounter();
  });
  after(async () => {
    counter?.service?.resume();
    await counter?.stop();
  });

  it('uploads three offline sales within a minute of the service answering again on its port', async () => {
    const { service, terminal, offlineFile } = counter;
    const { page } = terminal;
    const [item] = sqlite(offlineFile, `SELECT barcode, name FROM products WHERE module_code = 'POS_GARMENT'
      AND barcode <> '' AND stock > 5 ORDER BY barcode LIMIT 1`);
    assert.ok(item, 'the garment catalogue was downloaded');
    const { storeId, deviceId } = await page.evaluate(() => ({
      storeId: localStorage.getItem('active_store_id'), deviceId: localStorage.getItem('tavorin_device_id'),
    }));

    service.pause();
    // The control rechecks the connection every few seconds; a probe gives up after four.
    await waitForText(page, 'Offline', 30000);
    for (let sale = 0; sale < 3; sale += 1) {
      await scan(page, item.barcode);
      await waitForBill(page, [[item.barcode, 1]]);
      await clickButton(page, 'SAVE & PRINT');
      // The first save after the service stopped answering may wait for a request already under way.
      await page.waitForSelector('[role="dialog"]', { timeout: 90000 });
      await closePrintDialog(page);
      await waitForBill(page, []);
    }
    assert.equal(sqlite(offlineFile, "SELECT COUNT(*) AS n FROM sync_queue WHERE op_type = 'sale.final' AND status = 'pending'")[0].n, 3);

    // Back on the same port; the window hears of it from nothing but its own rechecks.
    await service.crashAndRestart();
    const deadline = Date.now() + 60000;
    let synced = 0;
    while ((synced = await salesSynced(service, storeId, deviceId)) < 3 && Date.now() < deadline) {
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
    assert.equal(synced, 3, 'all three offline sales reached the service within 60 s');
    await waitForText(page, 'Online', 30000);
  });
});
