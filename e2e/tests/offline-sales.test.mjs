// Sales at a garment counter checked on what the service stored: a bill with line and extra
// discounts saved online; then, while the service does not answer, a draft parked, an unknown
// barcode quick-added and sold, and a tax invoice for a new business customer; once it answers
// again, the draft finished from the drafts list and the queue uploaded.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { closePrintDialog, openGarmentCounter, waitForBill } from '../lib/counter.mjs';
import { sqlite } from '../lib/sqlite.mjs';
import { clickButton, fieldValue, fill, scan, waitForText } from '../lib/screens.mjs';

const WAIT = { timeout: 20000 };
const GSTIN = '29AABCT1332L1ZA';
// No product of the demo catalogue carries it.
const UNKNOWN_BARCODE = '8907777000013';
const QUICK_ADDED_NAME = 'Handloom Dupatta Quick';

/** Types into the input this selector finds, replacing what it held, and leaves it. */
async function typeInto(page, selector, value) {
  const input = await page.waitForSelector(selector, WAIT);
  await input.focus();
  await input.evaluate((e) => e.select());
  await page.keyboard.sendCharacter(value);
  await page.waitForFunction((e, v) => e.value === v, WAIT, input, value);
  await page.keyboard.press('Tab');
}

/** An amount as the summary panel shows it after this label. */
async function shownAmount(page, label) {
  const text = await page.evaluate(() => document.querySelector('[data-testid="garment-billing-screen"]').innerText);
  const found = new RegExp(`${label}\\s*-?\\s*₹\\s*([\\d,]+\\.\\d\\d)`).exec(text);
  assert.ok(found, `the screen shows ${label}`);
  return found[1].replace(/,/g, '');
}

const money = (value) => Number(value).toFixed(2);

describe('sales saved online and offline, as the service stores them', () => {
  let counter;
  let service;
  let terminal;
  let offlineFile;
  let items;
  let draftNumber;
  let quickAddSale;
  let taxSale;

  const serviceRows = (statement) => service.rows(statement);
  const terminalRows = (statement) => sqlite(offlineFile, statement);
  const saleLines = (number) => serviceRows(`SELECT i.variant_id AS "variantId", i.product_id AS "productId", i.name, i.qty,
    ${service.jsonField('i.payload', 'discountAmount')} AS discount FROM sale_items i JOIN sales s ON s.id = i.sale_id
    WHERE s.invoice_number = '${number}' AND s.status = 'final' ORDER BY i.line_no`);
  const queuedFinal = () => terminalRows("SELECT id, json_extract(payload, '$.invoiceNumber') AS number FROM sync_queue WHERE op_type = 'sale.final' ORDER BY rowid DESC LIMIT 1")[0];

  /** Presses SAVE & PRINT and closes the print dialog: answers the number the dialog printed. */
  async function saveAndPrint(page) {
    await clickButton(page, 'SAVE & PRINT');
    const dialog = await page.waitForSelector('[role="dialog"]', { timeout: 30000 });
    const printed = await dialog.evaluate((d) => d.innerText);
    await closePrintDialog(page);
    return printed;
  }

  before(async () => {
    counter = await openGarmentCounter();
    ({ service, terminal, offlineFile } = counter);
    // Three garments of different names with stock, priced above the discounts given here.
    items = terminalRows(`SELECT barcode, name, variant_id AS variantId, rate FROM products WHERE module_code = 'POS_GARMENT'
      AND barcode <> '' AND stock > 5 AND rate > 500 GROUP BY name ORDER BY barcode LIMIT 3`);
    assert.equal(items.length, 3, 'the garment catalogue was downloaded');
    assert.equal(terminalRows(`SELECT COUNT(*) AS n FROM products WHERE barcode = '${UNKNOWN_BARCODE}'`)[0].n, 0);
    await terminal.page.waitForFunction(() => /^(?!INV-\d{6}$)./.test([...document.querySelectorAll('label')]
      .find((e) => e.textContent === 'Bill No')?.control?.value ?? ''), WAIT);
  });
  after(async () => {
    service?.resume();
    await counter?.stop();
  });

  it('saves a bill with a line discount and an extra discount with the totals and GST the screen showed', async () => {
    const { page } = terminal;
    await scan(page, items[0].barcode);
    await scan(page, items[1].barcode);
    await waitForBill(page, [[items[0].barcode, 1], [items[1].barcode, 1]]);
    // The line discount is an amount by default, and so is the extra discount.
    await typeInto(page, 'input[aria-label="Discount of line 1"]', '100');
    await typeInto(page, 'input[aria-label="Extra Discount"]', '50');
    const expectedNet = money(items[0].rate + items[1].rate - 150);
    await page.waitForFunction((net) => (/NET: ₹ ([\d,.]+)/.exec(document.body.innerText)?.[1] ?? '').replace(/,/g, '') === net,
      WAIT, expectedNet);
    const shown = {
      net: await shownAmount(page, 'NET:'),
      gst: await shownAmount(page, 'INCLUDED GST'),
      discount: await shownAmount(page, 'TOTAL DISCOUNT'),
    };
    assert.deepEqual({ net: shown.net, discount: shown.discount }, { net: expectedNet, discount: '150.00' });
    const number = await fieldValue(page, 'Bill No');
    await saveAndPrint(page);

    const [sale] = serviceRows(`SELECT grand_total AS total, tax_amount AS tax, ${service.jsonField('payload', 'globalDiscountAmt')} AS extra
      FROM sales WHERE invoice_number = '${number}' AND status = 'final'`);
    assert.deepEqual({ net: money(sale.total), gst: money(sale.tax), extra: money(sale.extra) }, { net: shown.net, gst: shown.gst, extra: '50.00' });
    assert.deepEqual(saleLines(number).map((line) => [line.variantId, line.qty, money(line.discount)]),
      [[items[0].variantId, 1, '100.00'], [items[1].variantId, 1, '0.00']]);
  });

  describe('while the service does not answer', () => {
    before(async () => {
      service.pause();
      // The control rechecks the connection every few seconds; a probe gives up after four.
      await waitForText(terminal.page, 'Offline', 30000);
    });

    it('parks a draft on the terminal', async () => {
      const { page } = terminal;
      await scan(page, items[2].barcode);
      await waitForBill(page, [[items[2].barcode, 1]]);
      await clickButton(page, 'SAVE AS DRAFT');
      await waitForText(page, 'Draft saved offline');
      await waitForBill(page, []);
      const drafts = terminalRows('SELECT invoice_number AS number FROM local_drafts');
      assert.equal(drafts.length, 1);
      draftNumber = drafts[0].number;
      assert.match(draftNumber, /^DRAFT-/);
    });

    it('quick-adds an unknown barcode and sells it', async () => {
      const { page } = terminal;
      await scan(page, UNKNOWN_BARCODE);
      await page.waitForFunction(() => document.body.innerText.includes('Instant Add Items to Stock'), WAIT);
      await typeInto(page, 'input[aria-label="Item Name 1"]', QUICK_ADDED_NAME);
      await typeInto(page, 'input[aria-label="Sale Rate 1"]', '799');
      await clickButton(page, 'Save Items & Add to Bill');
      await page.waitForFunction(() => !document.body.innerText.includes('Instant Add Items to Stock'), WAIT);
      await waitForBill(page, [[UNKNOWN_BARCODE, 1]]);
      await saveAndPrint(page);
      quickAddSale = queuedFinal();
      assert.ok(quickAddSale, 'the sale waits in the queue');
    });

    it('makes a tax invoice with a GSTIN for a new business customer', async () => {
      const { page } = terminal;
      await fill(page, 'Customer Name', 'Kaveri Traders');
      await fill(page, 'Mobile No', '9845012345');
      await page.keyboard.press('F9');
      await fill(page, 'Customer GSTIN (15 Digits)', GSTIN);
      await scan(page, items[0].barcode);
      await waitForBill(page, [[items[0].barcode, 1]]);
      await saveAndPrint(page);
      taxSale = queuedFinal();
      assert.notEqual(taxSale.id, quickAddSale.id);
      assert.deepEqual(terminalRows(`SELECT json_extract(payload, '$.gstin') AS gstin, json_extract(payload, '$.customerType') AS type
        FROM sync_queue WHERE op_type = 'customer.create'`), [{ gstin: GSTIN, type: 'business' }]);
    });
  });

  describe('once the service answers again', () => {
    before(async () => {
      service.resume();
      await waitForText(terminal.page, 'Online', 30000);
    });

    it('finishes the parked draft from the drafts list as one final sale, and the draft is gone', async () => {
      const { page } = terminal;
      await clickButton(page, 'Drafts');
      const entry = await page.waitForFunction((n) => [...document.querySelectorAll('[role="menuitem"]')]
        .find((e) => e.textContent.includes(n)), WAIT, draftNumber);
      await entry.asElement().click();
      await waitForBill(page, [[items[2].barcode, 1]]);
      await page.waitForFunction(() => !document.querySelector('.MuiModal-root'), WAIT);
      const [{ last }] = serviceRows('SELECT MAX(id) AS last FROM sales');
      const printed = await saveAndPrint(page);
      await waitForBill(page, []);

      // The sales queued offline go up by themselves meanwhile; the draft finishes as the online one.
      const finals = serviceRows(`SELECT invoice_number AS number, status FROM sales WHERE id > ${last} AND source = 'online'`);
      assert.deepEqual(finals.map((sale) => sale.status), ['final']);
      assert.ok(printed.includes(finals[0].number), 'the print names the saved number');
      assert.deepEqual(saleLines(finals[0].number).map((line) => [line.variantId, line.qty]), [[items[2].variantId, 1]]);
      assert.deepEqual(terminalRows('SELECT id FROM local_drafts'), []);
      // The queue drains by itself once the service answers: the draft may have gone up before it
      // was finished. Nothing of it waits, and the service keeps no draft under its number.
      assert.deepEqual(terminalRows("SELECT id FROM sync_queue WHERE op_type = 'sale.draft' AND status <> 'completed'"), []);
      assert.equal(serviceRows(`SELECT COUNT(*) AS n FROM sales WHERE invoice_number = '${draftNumber}' AND status = 'draft'`)[0].n, 0);
    });

    it('uploads the queue: the quick-added product once, named on its sale; the tax invoice with its GSTIN, kept by the customer', async () => {
      const { page } = terminal;
      await clickButton(page, 'Upload');
      const waiting = () => terminalRows("SELECT op_type AS type, status FROM sync_queue WHERE status <> 'completed'");
      for (let i = 0; i < 300 && waiting().length > 0; i += 1) await new Promise((resolve) => setTimeout(resolve, 200));
      assert.deepEqual(waiting(), []);

      const products = serviceRows(`SELECT p.id, p.name FROM products p JOIN product_variants v ON v.product_id = p.id
        WHERE v.barcode = '${UNKNOWN_BARCODE}'`);
      assert.deepEqual(products.map((product) => product.name), [QUICK_ADDED_NAME]);
      const [sold] = saleLines(quickAddSale.number);
      assert.deepEqual({ productId: sold.productId, name: sold.name, qty: sold.qty }, { productId: String(products[0].id), name: QUICK_ADDED_NAME, qty: 1 });

      const [sale] = serviceRows(`SELECT invoice_type AS type, customer_gstin AS gstin, customer_id AS "customerId" FROM sales
        WHERE invoice_number = '${taxSale.number}' AND status = 'final'`);
      assert.deepEqual({ type: sale.type, gstin: sale.gstin }, { type: 'B2B', gstin: GSTIN });
      assert.deepEqual(serviceRows(`SELECT gstin, customer_type AS type FROM customers WHERE id = '${sale.customerId}'`),
        [{ gstin: GSTIN, type: 'business' }]);
    });
  });
});
