// What an Indian counter meets daily, in the real window at the demo supermarket: a tax
// invoice that refuses a mistyped GSTIN and takes a valid one with its state; its e-invoice
// details attached later and printed from the saved bills with a QR a phone reads back to the
// exact signed text; weighing-scale labels billed by weight or price, online and offline.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { closePrintDialog, openCounter } from '../lib/counter.mjs';
import { choose, readPdf, savePdf } from '../lib/printDialog.mjs';
import { demoPassword } from '../lib/service.mjs';
import { sqlite } from '../lib/sqlite.mjs';
import { clickButton, fill, scan, waitForText } from '../lib/screens.mjs';

const WAIT = { timeout: 20000 };
const SUPERMART = { storeName: 'Apna Bazaar Supermart', moduleLabel: 'All-In-One POS' };
const GSTIN_LABEL = 'Customer GSTIN (15 Digits)';

// A signed QR as the registration portal returns it: a JWT-like text of about 900 characters.
const BASE64URL = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
const SIGNED_QR = [
  'eyJhbGciOiJSUzI1NiIsImtpZCI6IkVEQzU3REUxMzU4QjMwMEJBOUY3OTM0MEE2Njk2ODMxRjNDODUwNDciLCJ0eXAiOiJKV1QifQ',
  Array.from({ length: 560 }, (_, i) => BASE64URL[(i * 37 + 11) % 64]).join(''),
  Array.from({ length: 342 }, (_, i) => BASE64URL[(i * 53 + 5) % 64]).join(''),
].join('.');
const E_INVOICE = { irn: 'a5c12dca80e743321740b001fd70953e8738d109865d28ba4013750f2046f229', ackNo: '112010036563310', ackDate: '2026-01-05 10:15:00', signedQrCode: SIGNED_QR };

/** A scale label: the first twelve digits and their EAN-13 check digit. */
function scaleLabel(first12) {
  const sum = [...first12].reduce((total, digit, at) => total + Number(digit) * (at % 2 === 0 ? 1 : 3), 0);
  return `${first12}${(10 - (sum % 10)) % 10}`;
}

/** Every QR code zbarimg reads on the PDF's first page, rendered at 300 dpi. */
function qrTexts(pdfFile) {
  const prefix = pdfFile.replace(/\.pdf$/, '');
  execFileSync('pdftoppm', ['-r', '300', '-f', '1', '-l', '1', '-png', '-singlefile', pdfFile, prefix]);
  try {
    return execFileSync('zbarimg', ['--raw', '-q', '-Sdisable', '-Sqrcode.enable', `${prefix}.png`], { encoding: 'utf8' }).split('\n').filter(Boolean);
  } finally {
    fs.rmSync(`${prefix}.png`, { force: true });
  }
}

describe('an Indian counter', () => {
  let counter;
  let service;
  let terminal;

  const universalLines = (page) => page.evaluate(() => [...document.querySelectorAll('[data-key-target^="quantity-"]')]
    .map((input) => ({ row: input.closest('tr')?.innerText ?? '', qty: input.value })));
  const shownNet = (page) => page.evaluate(() => document.body.innerText.match(/NET: ₹ ([\d,]+\.\d\d)/)?.[1]);

  before(async () => {
    counter = await openCounter(SUPERMART);
    ({ service, terminal } = counter);
    const loose = sqlite(counter.offlineFile, "SELECT name FROM products WHERE module_code = 'POS_ALL_IN_ONE' AND scale_code = '10002'");
    assert.deepEqual(loose.map((row) => row.name), ['Toor Dal (Loose)'], 'the loose goods reached the cache with their scale codes');
  });
  after(async () => {
    service?.resume();
    await counter?.stop();
  });

  /** Saves the bill on screen and answers the print dialog's invoice number once the dialog can print. */
  async function saveAndWaitForPrint(page) {
    const number = await page.evaluate(() => [...document.querySelectorAll('label')].find((e) => e.textContent === 'Bill No')?.control?.value);
    await clickButton(page, 'SAVE & PRINT');
    await page.waitForFunction((n) => document.querySelector('[role="dialog"]')?.innerText.includes(n), { timeout: 30000 }, number);
    await page.waitForFunction(() => [...document.querySelectorAll('[role="dialog"] button')].some((b) => b.textContent.trim() === 'Print' && !b.disabled), WAIT);
    return number;
  }

  let taxInvoice;

  it('a tax invoice refuses a mistyped GSTIN and takes a valid one with the buyer\'s state', async () => {
    const { page } = terminal;
    await scan(page, scaleLabel('211000201000'));
    await page.waitForFunction(() => document.querySelectorAll('[data-key-target^="quantity-"]').length === 1, WAIT);
    await page.keyboard.press('F9');
    await fill(page, GSTIN_LABEL, '29AAGCB7383J1Z5');
    await waitForText(page, 'GSTIN check character does not match');
    await clickButton(page, 'SAVE & PRINT');
    await waitForText(page, 'GSTIN check character does not match');
    assert.equal(await page.$('[role="dialog"]'), null, 'nothing was saved');

    await fill(page, GSTIN_LABEL, '29AAGCB7383J1Z4');
    await waitForText(page, 'State: Karnataka (29)');
    taxInvoice = await saveAndWaitForPrint(page);
    const printed = await page.evaluate(() => document.querySelector('[role="dialog"]').innerText);
    assert.match(printed, /Karnataka/, 'the place of supply is the buyer\'s state');
    assert.match(printed, /IGST/, 'a Karnataka buyer of a Maharashtra store pays IGST');
    await closePrintDialog(page);
    const [sale] = sqlite(service.databaseFile, `SELECT customer_gstin AS gstin, invoice_type AS type FROM sales WHERE invoice_number = '${taxInvoice}'`);
    assert.deepEqual(sale, { gstin: '29AAGCB7383J1Z4', type: 'B2B' });
  });

  it('e-invoice details attached later print on A4 and the receipt, with a QR that reads back as the signed text', async () => {
    const { page } = terminal;
    const login = await fetch(`${service.apiBaseUrl}/auth/login`, {
      method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ email: 'owner@demo.tavorin.test', password: demoPassword }),
    }).then((reply) => reply.json());
    const [{ id: saleId, storeId }] = sqlite(service.databaseFile, `SELECT id, store_id AS storeId FROM sales WHERE invoice_number = '${taxInvoice}'`);
    const attached = await fetch(`${service.apiBaseUrl}/universal/sales/${saleId}/e-invoice`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', authorization: `Bearer ${login.accessToken}`, 'x-active-store-id': String(storeId), 'x-active-module-code': 'POS_ALL_IN_ONE' },
      body: JSON.stringify(E_INVOICE),
    });
    assert.equal(attached.status, 200, await attached.text());

    for (const round of ['first with the IRN', 'again']) {
      await page.keyboard.down('Control');
      await page.keyboard.press('l');
      await page.keyboard.up('Control');
      await waitForText(page, 'Reprint a Bill');
      await fill(page, 'Invoice Number', taxInvoice);
      await clickButton(page, 'Find');
      await page.waitForFunction(() => document.querySelector('[role="dialog"] [data-testid="e-invoice"]'), WAIT);
      await page.waitForFunction(() => [...document.querySelectorAll('[role="dialog"] button')].some((b) => b.textContent.trim() === 'Print' && !b.disabled), WAIT);
      const duplicate = (await page.$('[role="dialog"] [data-testid="duplicate-mark"]')) !== null;
      assert.equal(duplicate, round === 'again', `printed ${round}: marked DUPLICATE only once the IRN was printed`);
      const receipt = ['Thermal Receipt', '80mm (Thermal)', 'thermal_compact', '80mm'];
      const papers = round === 'again' ? [receipt] : [['Tax Invoice (A4)', 'A4 (Standard)', 'standard_gst_a4', 'A4'], receipt];
      for (const [format, paper, templateId, paperId] of papers) {
        await choose(page, 'Invoice Format', format);
        await choose(page, 'Paper Size', paper);
        const file = await savePdf(page, { number: taxInvoice, templateId, paperId, duplicate });
        const words = readPdf(file).words.map((w) => w.text);
        for (const word of ['IRN:', 'Ack', 'No.:', 'Date:', E_INVOICE.ackNo]) assert.ok(words.includes(word), `${path.basename(file)} shows ${word}: ${words.join(' ')}`);
        // The IRN may wrap on a narrow roll.
        assert.ok(words.join('').includes(E_INVOICE.irn), `${path.basename(file)} shows the IRN`);
        // The bill's UPI payment code prints beside it; the e-invoice QR is the one that is not a payment link.
        assert.deepEqual(qrTexts(file).filter((text) => !text.startsWith('upi://')), [SIGNED_QR], `${path.basename(file)}: the QR reads back as the signed text`);
      }
      await clickButton(page, 'Done');
      await page.waitForFunction(() => !document.querySelector('[role="dialog"]'), WAIT);
    }
  });

  it('scale labels bill their weight, or the quantity their price buys, to the paisa, online and offline', async () => {
    const { page } = terminal;
    // Online: 1.234 kg of toor dal at ₹148/kg.
    await scan(page, scaleLabel('211000201234'));
    await page.waitForFunction(() => document.querySelectorAll('[data-key-target^="quantity-"]').length === 1, WAIT);
    let lines = await universalLines(page);
    assert.equal(lines[0].qty, '1.234');
    assert.match(lines[0].row, /Toor Dal/);
    assert.equal(await shownNet(page), (1.234 * 148).toFixed(2));
    const online = await saveAndWaitForPrint(page);
    await closePrintDialog(page);
    assert.deepEqual(sqlite(service.databaseFile, `SELECT i.qty FROM sale_items i JOIN sales s ON s.id = i.sale_id WHERE s.invoice_number = '${online}'`), [{ qty: 1.234 }]);

    service.pause();
    await waitForText(page, 'Offline', 30000);
    // Offline: 0.750 kg of onion at ₹38/kg, and ₹123.45 of kaju katli at ₹960/kg.
    await scan(page, scaleLabel('211000400750'));
    await scan(page, scaleLabel('221000612345'));
    await page.waitForFunction(() => document.querySelectorAll('[data-key-target^="quantity-"]').length === 2, WAIT);
    lines = await universalLines(page);
    assert.equal(lines[0].qty, '0.75');
    assert.match(lines[1].row, /Kaju Katli/);
    assert.ok(Math.abs(Number(lines[1].qty) * 960 - 123.45) < 1e-9, `the price label's quantity ${lines[1].qty} buys ₹123.45`);
    assert.equal(await shownNet(page), (0.75 * 38 + 123.45).toFixed(2));

    // A misread label is refused, never billed.
    const misread = scaleLabel('211000201234').replace(/\d$/, (digit) => String((Number(digit) + 1) % 10));
    await scan(page, misread);
    await waitForText(page, 'check digit does not match');
    assert.equal((await universalLines(page)).length, 2);
    await saveAndWaitForPrint(page);
    await closePrintDialog(page);
  });
});
