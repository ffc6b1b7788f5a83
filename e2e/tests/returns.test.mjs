// A return at a garment counter against the real service: three pieces sold online, one taken
// back with the return key by scanning the receipt's number into the return dialog; the credit
// note prints against the invoice, the service holds it and the piece is back in stock; a return
// of more than is left is refused with the reason. An exchange takes a piece back against a bill
// of new pieces: both documents print on one slip with the difference to pay. Offline, a bill of
// this terminal is returned from its own record, and both reach the service once it answers again.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { closePrintDialog, openGarmentCounter, waitForBill } from '../lib/counter.mjs';
import { sqlite } from '../lib/sqlite.mjs';
import { clickButton, fieldValue, fill, scan, waitForText } from '../lib/screens.mjs';

/** Sells the pieces on the bill on screen: answers the bill's number. */
async function sell(page, barcode, pieces) {
  for (let piece = 0; piece < pieces; piece += 1) await scan(page, barcode);
  await waitForBill(page, [[barcode, pieces]]);
  const number = await fieldValue(page, 'Bill No');
  await clickButton(page, 'SAVE & PRINT');
  await closePrintDialog(page);
  await page.waitForFunction(() => !document.querySelector('.MuiDialog-root'), WAIT);
  return number;
}

/** Saves the return on screen and answers what the credit note's print shows. */
async function saveCreditNote(page) {
  await clickButton(page, 'Save Credit Note');
  // The credit note goes through the print dialog like a bill.
  await page.waitForFunction(() => document.querySelector('[role="dialog"]')?.innerText.includes('CREDIT NOTE'), { timeout: 30000 });
  const printed = await page.evaluate(() => document.querySelector('[role="dialog"]').innerText);
  await closePrintDialog(page);
  return printed;
}

const WAIT = { timeout: 20000 };

describe('a return against a bill saved online', () => {
  let counter;
  let item;
  let number;
  const serviceRows = (statement) => sqlite(counter.service.databaseFile, statement);
  const stock = () => serviceRows(`SELECT stock FROM product_variants WHERE id = ${Number(item.variantId)}`)[0].stock;

  /** Opens the return dialog with its key and scans the bill's number into it, as a scanner types. */
  async function openReturnOf(page, invoiceNumber) {
    await page.keyboard.down('Control');
    await page.keyboard.press('e');
    await page.keyboard.up('Control');
    const field = await page.waitForSelector('[data-testid="return-invoice-number"]', WAIT);
    await field.focus();
    await page.keyboard.sendCharacter(invoiceNumber);
    await page.keyboard.press('Enter');
    await page.waitForSelector('[data-testid="return-line"]', WAIT);
  }

  async function typeReturnQuantity(page, qty) {
    const input = await page.waitForSelector('[data-testid="return-qty-1"]', WAIT);
    await input.focus();
    await input.evaluate((e) => e.select());
    await page.keyboard.sendCharacter(qty);
  }

  before(async () => {
    counter = await openGarmentCounter();
    [item] = sqlite(counter.offlineFile, `SELECT barcode, variant_id AS variantId FROM products WHERE module_code = 'POS_GARMENT'
      AND barcode <> '' AND stock > 5 ORDER BY barcode LIMIT 1`);
    assert.ok(item, 'the garment catalogue was downloaded');
    await counter.terminal.page.waitForFunction(() => /^(?!INV-\d{6}$)./.test([...document.querySelectorAll('label')]
      .find((e) => e.textContent === 'Bill No')?.control?.value ?? ''), WAIT);
  });
  after(async () => {
    counter?.service.resume();
    await counter?.stop();
  });

  it('sells three pieces, takes one back on a credit note against the invoice and puts it back in stock', async () => {
    const { page } = counter.terminal;
    number = await sell(page, item.barcode, 3);
    const afterSale = stock();

    await openReturnOf(page, number);
    await typeReturnQuantity(page, '1');
    const printed = await saveCreditNote(page);
    assert.match(printed, new RegExp(`Against Invoice No\\. ${number} dated \\d\\d/\\d\\d/\\d{4}`));

    const notes = serviceRows(`SELECT credit_note_number AS number, grand_total AS total FROM credit_notes WHERE invoice_number = '${number}'`);
    assert.equal(notes.length, 1);
    assert.match(notes[0].number, /^CN-MFH-\d+$/);
    assert.equal(stock(), afterSale + 1);
  });

  it('refuses a second return of more than is left, with the reason', async () => {
    const { page } = counter.terminal;
    await openReturnOf(page, number);
    await typeReturnQuantity(page, '3');
    await waitForText(page, `Only 2 of`);
    const reason = await page.evaluate(() => document.querySelector('[role="dialog"] [role="alert"]')?.textContent ?? '');
    assert.match(reason, new RegExp(`^Only 2 of .+ can still be returned against invoice ${number}\\.$`));
    assert.equal(await page.evaluate(() => [...document.querySelectorAll('[role="dialog"] button')]
      .find((b) => b.textContent.trim() === 'Save Credit Note')?.disabled), true);
    await clickButton(page, 'Cancel');
    assert.equal(serviceRows(`SELECT COUNT(*) AS n FROM credit_notes WHERE invoice_number = '${number}'`)[0].n, 1);
  });

  it('an exchange prints both documents and the difference', async () => {
    const { page } = counter.terminal;
    // The return dialog cancelled before must be gone, or its closing is taken for the print dialog's.
    await page.waitForFunction(() => !document.querySelector('.MuiDialog-root'), WAIT);
    const original = await sell(page, item.barcode, 1);
    const [{ price }] = serviceRows(`SELECT grand_total AS price FROM sales WHERE invoice_number = '${original}'`);
    const afterSale = stock();

    await openReturnOf(page, original);
    await typeReturnQuantity(page, '1');
    await clickButton(page, 'Exchange');
    await page.waitForSelector('[data-testid="exchange-credit"]', WAIT);
    await page.waitForFunction(() => !document.querySelector('.MuiDialog-root'), WAIT);
    // The piece taken back and two new ones: one piece's price to pay.
    await scan(page, item.barcode);
    await scan(page, item.barcode);
    await waitForBill(page, [[item.barcode, 2]]);
    const invoiceNumber = await fieldValue(page, 'Bill No');
    await clickButton(page, 'SAVE & PRINT');
    await page.waitForFunction(() => document.querySelector('[role="dialog"] [data-testid="exchange-difference"]'), { timeout: 30000 });
    const printed = await page.evaluate(() => document.querySelector('[role="dialog"]').innerText);
    await closePrintDialog(page);

    const [note] = serviceRows(`SELECT credit_note_number AS number, json_extract(payload, '$.exchangeInvoiceNumber') AS exchangeInvoice
      FROM credit_notes WHERE invoice_number = '${original}'`);
    assert.equal(note.exchangeInvoice, invoiceNumber);
    const [invoice] = serviceRows(`SELECT json_extract(payload, '$.exchangeCreditNoteNumber') AS creditNote, grand_total AS total
      FROM sales WHERE invoice_number = '${invoiceNumber}'`);
    assert.equal(invoice.creditNote, note.number);
    assert.equal(invoice.total, 2 * price);

    const rupees = (value) => `₹${value.toLocaleString('en-IN', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;
    const invoiceAt = printed.indexOf(`Inv: ${invoiceNumber}`);
    const creditNoteAt = printed.indexOf('CREDIT NOTE');
    assert.ok(invoiceAt >= 0 && creditNoteAt > invoiceAt, printed);
    assert.match(printed, new RegExp(`Against Invoice No\\. ${original} dated`));
    assert.match(printed, new RegExp(`Credit Note ${note.number}:\\s*${rupees(price)}`));
    assert.ok(printed.includes(`Less Credit Note ${note.number}:`), printed);
    assert.match(printed, new RegExp(`Difference to pay:\\s*${rupees(price)}`));
    assert.equal(stock(), afterSale + 1 - 2);

    // Among the saved bills the credit note stands beside the invoices; the sale shows its return.
    await page.keyboard.down('Control');
    await page.keyboard.press('l');
    await page.keyboard.up('Control');
    await page.waitForSelector('[data-testid="terminal-bill"]', WAIT);
    const listed = await page.evaluate(() => [...document.querySelectorAll('[data-testid="terminal-bill"]')].map((e) => e.innerText));
    assert.ok(listed.some((text) => text.includes(`Credit Note ${note.number}`) && text.includes(`against ${original}`)), listed.join('\n'));
    assert.ok(listed.some((text) => text.includes(`Invoice ${invoiceNumber}`) && text.includes(`exchange with ${note.number}`)), listed.join('\n'));
    await page.evaluate((n) => [...document.querySelectorAll('[data-testid="terminal-bill"]')]
      .find((e) => e.innerText.startsWith(`Invoice ${n}\n`))?.click(), original);
    await page.waitForFunction((n, i) => [...document.querySelectorAll('[data-testid="sale-return"]')]
      .some((e) => e.textContent.includes(n) && e.textContent.includes(`exchanged for ${i}`)), WAIT, note.number, invoiceNumber);
    await clickButton(page, 'Cancel');
    await page.waitForFunction(() => !document.querySelector('.MuiDialog-root'), WAIT);
  });

  it('returns a bill of this terminal while the service does not answer, and uploads both once it answers', async () => {
    const { page } = counter.terminal;
    counter.service.pause();
    await waitForText(page, 'Offline', 30000);
    const offlineNumber = await sell(page, item.barcode, 2);
    await openReturnOf(page, offlineNumber);
    await typeReturnQuantity(page, '1');
    const printed = await saveCreditNote(page);
    assert.match(printed, new RegExp(`Against Invoice No\\. ${offlineNumber} dated`));
    assert.deepEqual(sqlite(counter.offlineFile, "SELECT op_type AS type FROM sync_queue WHERE status = 'pending' AND op_type NOT LIKE 'shift.%' ORDER BY rowid")
      .map((row) => row.type), ['sale.final', 'creditNote.final']);

    // Printed again by its number while the service does not answer: from this terminal's record, marked DUPLICATE.
    const [{ creditNoteNumber }] = sqlite(counter.offlineFile,
      "SELECT json_extract(payload, '$.creditNoteNumber') AS creditNoteNumber FROM sync_queue WHERE op_type = 'creditNote.final' AND status = 'pending'");
    await page.waitForFunction(() => !document.querySelector('.MuiDialog-root'), WAIT);
    await page.keyboard.down('Control');
    await page.keyboard.press('l');
    await page.keyboard.up('Control');
    await waitForText(page, 'Reprint a Bill');
    await fill(page, 'Invoice Number', creditNoteNumber);
    await clickButton(page, 'Find');
    await page.waitForFunction(() => document.querySelector('[role="dialog"] [data-testid="duplicate-mark"]'), WAIT);
    const copy = await page.evaluate(() => document.querySelector('[role="dialog"] [data-testid="duplicate-mark"]').closest('[role="dialog"]').innerText);
    assert.ok(copy.includes('CREDIT NOTE') && copy.includes(`Inv: ${creditNoteNumber}`), copy);
    assert.match(copy, new RegExp(`Against Invoice No\\. ${offlineNumber} dated`));
    await closePrintDialog(page);

    const beforeUpload = stock();
    counter.service.resume();
    await waitForText(page, 'Online', 30000);
    await clickButton(page, 'Upload');
    const waiting = () => sqlite(counter.offlineFile, "SELECT op_type FROM sync_queue WHERE status <> 'completed'");
    for (let i = 0; i < 300 && waiting().length > 0; i += 1) await new Promise((resolve) => setTimeout(resolve, 200));
    assert.deepEqual(waiting(), []);
    assert.equal(serviceRows(`SELECT COUNT(*) AS n FROM credit_notes WHERE invoice_number = '${offlineNumber}'`)[0].n, 1);
    // Two sold, one back.
    assert.equal(stock(), beforeUpload - 1);
  });
});
