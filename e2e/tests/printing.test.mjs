// What reaches paper, read back from the page itself: tax invoices saved in the real window,
// written through the host as PDFs at the size of each paper (the same page the printer gets),
// then measured with poppler's tools. Then the copy printed again, marked DUPLICATE.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { openGarmentCounter } from '../lib/counter.mjs';
import { sqlite } from '../lib/sqlite.mjs';
import { clickButton, fill, scan, waitForText } from '../lib/screens.mjs';
import { dataDirectory } from '../lib/terminal.mjs';
import { demoPassword } from '../lib/service.mjs';
import { choose, readPdf, savePdf } from '../lib/printDialog.mjs';

const WAIT = { timeout: 20000 };

/** The Code 128 barcodes a scanner reads off the printed page. */
function barcodesOnPage(file) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tavorin-scan-'));
  try {
    execFileSync('pdftoppm', ['-r', '300', '-f', '1', '-l', '1', '-gray', '-png', '-singlefile', file, path.join(folder, 'page')]);
    const read = execFileSync('zbarimg', ['--raw', '-q', '-Sdisable', '-Scode128.enable', path.join(folder, 'page.png')], { encoding: 'utf8' });
    return read.split('\n').filter(Boolean);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}
// A buyer in each state these tests sell to, with a GSTIN whose check character is right.
const BUYER_GSTINS = { 27: '27AAPFU0939F1ZV', 29: '29AAGCB7383J1Z4', '07': '07AAACR5055K1Z9' };

describe('printed output', () => {
  let counter;
  let service;
  let terminal;
  let item;
  let sellerState;

  before(async () => {
    counter = await openGarmentCounter();
    ({ service, terminal } = counter);
    [item] = sqlite(counter.offlineFile, "SELECT barcode, name FROM products WHERE module_code = 'POS_GARMENT' AND barcode <> '' AND stock > 5 AND tax_rate > 0 ORDER BY barcode LIMIT 1");
    assert.ok(item, 'the garment catalogue holds a taxed item');
    const [seller] = sqlite(service.databaseFile, 'SELECT gstin FROM organisations WHERE gstin <> \'\' ORDER BY id LIMIT 1');
    sellerState = seller.gstin.slice(0, 2);
  });
  after(async () => {
    await counter?.stop();
  });

  /** Saves a tax invoice for the item to a buyer with this GSTIN; answers its number and net text. */
  async function saveTaxInvoice(gstin) {
    const { page } = terminal;
    await scan(page, item.barcode);
    await waitForText(page, item.name);
    await page.keyboard.press('F9');
    await fill(page, 'Customer GSTIN (15 Digits)', gstin);
    const number = await page.evaluate(() => [...document.querySelectorAll('label')].find((e) => e.textContent === 'Bill No')?.control?.value);
    const net = await page.evaluate(() => document.body.innerText.match(/NET: ₹ ([\d.]+)/)[1]);
    await clickButton(page, 'SAVE & PRINT');
    await page.waitForFunction((n) => document.querySelector('[role="dialog"]')?.innerText.includes(n), WAIT, number);
    await page.waitForFunction(() => [...document.querySelectorAll('[role="dialog"] button')].some((b) => b.textContent.trim() === 'Print' && !b.disabled), WAIT);
    return { number, net: Number(net).toLocaleString('en-IN', { minimumFractionDigits: 2, maximumFractionDigits: 2 }) };
  }

  const formats = [
    { format: 'Thermal Receipt', paper: '80mm (Thermal)', templateId: 'thermal_compact', paperId: '80mm', pageMm: 80, printableMm: 72 },
    { format: 'Thermal Receipt', paper: '58mm (Small Thermal)', templateId: 'thermal_compact', paperId: '58mm', pageMm: 58, printableMm: 48 },
    // A4 prints inside a 10 mm margin.
    { format: 'Tax Invoice (A4)', paper: 'A4 (Standard)', templateId: 'standard_gst_a4', paperId: 'A4', pageMm: 210, printableMm: 190 },
  ];

  for (const [supply, buyerState] of [['within the state', () => sellerState], ['to another state', () => (sellerState === '29' ? '27' : '29')]]) {
    it(`a tax invoice ${supply} prints on each paper at its true size, filling the printable width, with its number, net and tax heads`, async () => {
      const { page } = terminal;
      const { number, net } = await saveTaxInvoice(BUYER_GSTINS[buyerState()]);
      const heads = supply === 'within the state' ? { present: ['CGST', 'SGST'], absent: 'IGST' } : { present: ['IGST'], absent: 'CGST' };
      for (const { format, paper, templateId, paperId, pageMm, printableMm } of formats) {
        await choose(page, 'Invoice Format', format);
        await choose(page, 'Paper Size', paper);
        const file = await savePdf(page, { number, templateId, paperId });
        assert.equal(path.dirname(file), path.join(dataDirectory(counter.home), 'printed'));
        const pdf = readPdf(file);
        const where = `${paper}: ${file}`;
        assert.ok(Math.abs(pdf.widthMm - pageMm) < 0.5, `${where} page width ${pdf.widthMm}`);
        if (paperId !== 'A4') assert.equal(pdf.pages, 1, `${where} a receipt is one page as long as the bill`);

        const left = (pageMm - printableMm) / 2;
        const x0 = Math.min(...pdf.words.map((w) => w.x0));
        const x1 = Math.max(...pdf.words.map((w) => w.x1));
        assert.ok(x0 >= left - 0.2 && x1 <= left + printableMm + 0.2, `${where} text from ${x0} to ${x1} leaves ${left}..${left + printableMm}`);
        assert.ok(x1 - x0 >= 0.9 * printableMm, `${where} text spans ${x1 - x0} of ${printableMm} mm`);

        assert.deepEqual(barcodesOnPage(file), [number], `${where} carries the invoice number as a barcode`);
        const text = pdf.words.map((w) => w.text);
        const numberWord = pdf.words.find((w) => w.text.includes(number));
        assert.ok(numberWord, `${where} shows the invoice number ${number}: ${text.join(' ')}`);
        assert.ok(text.some((t) => t.includes(net)), `${where} shows the net ${net}: ${text.join(' ')}`);
        for (const head of heads.present) assert.ok(text.some((t) => t.includes(head)), `${where} shows ${head}`);
        assert.ok(!text.some((t) => t.includes(heads.absent)), `${where} shows no ${heads.absent}`);
        // Base text at true size: 12 px is 3.2 mm; scaled down to fit it would be far less.
        if (paperId === '80mm') assert.ok(numberWord.y1 - numberWord.y0 >= 2.5, `${where} 12 px text is ${numberWord.y1 - numberWord.y0} mm tall`);
      }
      await clickButton(page, 'Done');
      await page.waitForFunction(() => !document.querySelector('[role="dialog"]'), WAIT);
    });
  }

  it('the last bill, and a saved bill found by its number, print again marked DUPLICATE', async () => {
    const { page } = terminal;
    const [{ number: earlier }] = sqlite(service.databaseFile, "SELECT invoice_number AS number FROM sales WHERE status = 'final' ORDER BY id LIMIT 1");
    for (const find of [false, true]) {
      await page.keyboard.down('Control');
      await page.keyboard.press('l');
      await page.keyboard.up('Control');
      await waitForText(page, 'Reprint a Bill');
      if (find) {
        await fill(page, 'Invoice Number', earlier);
        await clickButton(page, 'Find');
      } else {
        await clickButton(page, 'Reprint Last Bill');
      }
      await page.waitForFunction(() => document.querySelector('[role="dialog"] [data-testid="duplicate-mark"]'), WAIT);
      await page.waitForFunction(() => [...document.querySelectorAll('[role="dialog"] button')].some((b) => b.textContent.trim() === 'Print' && !b.disabled), WAIT);
      await choose(page, 'Invoice Format', 'Thermal Receipt');
      await choose(page, 'Paper Size', '80mm (Thermal)');
      const shownNumber = await page.evaluate(() => document.querySelector('.print-area')?.innerText.match(/MFH-\d+/)?.[0]);
      if (find) assert.equal(shownNumber, earlier);
      const file = await savePdf(page, { number: shownNumber, templateId: 'thermal_compact', paperId: '80mm', duplicate: true });
      const words = readPdf(file).words.map((w) => w.text);
      assert.ok(words.includes('DUPLICATE'), `the copy says DUPLICATE: ${words.join(' ')}`);
      assert.ok(words.some((w) => w.includes(shownNumber)));
      await clickButton(page, 'Done');
      await page.waitForFunction(() => !document.querySelector('[role="dialog"]'), WAIT);
    }
    assert.ok(fs.existsSync(path.join(dataDirectory(counter.home), 'printed')));
  });

  it('the organisation\'s logo prints, fetched through the host; a logo off the allow-list is not fetched and the bill prints without it', async () => {
    const { page } = terminal;
    const policy = await page.evaluate(() => document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content);
    assert.match(policy, /img-src 'self' data:;/);
    // A 1 x 1 PNG, served on this computer.
    const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');
    const asked = [];
    const logoServer = http.createServer((request, response) => {
      asked.push(request.url);
      response.writeHead(200, { 'content-type': 'image/png' }).end(png);
    });
    await new Promise((resolve) => logoServer.listen(0, '127.0.0.1', resolve));
    const signedIn = await (await fetch(`${service.apiBaseUrl}/auth/login`, {
      method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ email: 'owner@demo.tavorin.test', password: demoPassword }),
    })).json();
    const storeId = await page.evaluate(() => localStorage.getItem('active_store_id'));
    const setLogo = async (logoUrl) => {
      const answer = await fetch(`${service.apiBaseUrl}/settings/organization`, {
        method: 'PUT',
        headers: { 'content-type': 'application/json', authorization: `Bearer ${signedIn.accessToken}`, 'x-active-store-id': storeId, 'x-active-module-code': 'POS_GARMENT' },
        body: JSON.stringify({ logoUrl }),
      });
      assert.equal(answer.status, 200, await answer.text());
    };
    const imagesIn = (file) => execFileSync('pdfimages', ['-list', file], { encoding: 'utf8' }).trim().split('\n').length - 2;
    try {
      const printedImages = [];
      for (const [logoUrl, shown] of [[`http://127.0.0.1:${logoServer.address().port}/logo.png`, true], ['https://logo.attacker.test/logo.png', false]]) {
        await setLogo(logoUrl);
        const { number } = await saveTaxInvoice(`${sellerState}AAPFU0939F1ZV`);
        await choose(page, 'Invoice Format', 'Thermal Receipt');
        await choose(page, 'Paper Size', '80mm (Thermal)');
        // The service's settings may follow the cached ones: the page settles on the logo they name.
        const expected = shown ? [`data:image/png;base64,${png.toString('base64')}`] : [];
        await page.waitForFunction((e) => JSON.stringify([...document.querySelectorAll('.print-area img')].map((image) => image.getAttribute('src'))) === e,
          WAIT, JSON.stringify(expected));
        await page.waitForFunction(() => [...document.querySelectorAll('[role="dialog"] button')].some((b) => b.textContent.trim() === 'Print' && !b.disabled), WAIT);
        printedImages.push(imagesIn(await savePdf(page, { number, templateId: 'thermal_compact', paperId: '80mm' })));
        await clickButton(page, 'Done');
        await page.waitForFunction(() => !document.querySelector('[role="dialog"]'), WAIT);
      }
      // The receipt draws nothing else as an image (an image with transparency counts twice: its mask).
      assert.ok(printedImages[0] >= 1 && printedImages[1] === 0, `images in the PDFs with and without the logo: ${printedImages}`);
      assert.deepEqual(asked, ['/logo.png']);
    } finally {
      await setLogo('');
      await new Promise((resolve) => logoServer.close(resolve));
    }
  });
});
