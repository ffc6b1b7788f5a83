import { describe, expect, it } from 'vitest';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { recordCreditNote, recordedCreditNotes, recordedSale, recordFinalSale, returnedByLine, SALES_RECORD_DAYS } from './salesRecord';

const DAY = 24 * 60 * 60 * 1000;
const sale = (number: string, qty = 3) => ({
  orgId: 'store-1', moduleCode: 'POS_GARMENT', number,
  payload: { invoiceNumber: number, grandTotal: 2697, items: [{ name: 'Linen Shirt', qty, rate: 899 }] },
});
const note = (number: string, invoiceNumber: string, qty: number) => ({
  orgId: 'store-1', moduleCode: 'POS_GARMENT', number, invoiceNumber,
  payload: { creditNoteNumber: number, invoiceNumber, grandTotal: 899 * qty, items: [{ lineNo: 1, qty }] },
});

describe("the terminal's record of its final sales", () => {
  it('keeps a sale with its lines and the credit notes against it, per store', async () => {
    const p = createTestPlatform();
    await recordFinalSale(sale('ALP-7'), p);
    await recordCreditNote(note('CN-ALP-1', 'ALP-7', 1), p);
    await recordCreditNote(note('CN-ALP-2', 'ALP-7', 1), p);
    // The same note twice is one note.
    await recordCreditNote(note('CN-ALP-2', 'ALP-7', 1), p);

    const recorded = await recordedSale('store-1', 'ALP-7', p);
    expect(recorded?.payload.items).toEqual([{ name: 'Linen Shirt', qty: 3, rate: 899 }]);
    expect(await recordedSale('store-2', 'ALP-7', p)).toBeNull();
    const notes = await recordedCreditNotes('store-1', 'ALP-7', p);
    expect(notes.map((n) => n.number)).toEqual(['CN-ALP-1', 'CN-ALP-2']);
    expect(returnedByLine(notes)).toEqual(new Map([[1, 2]]));
  });

  it(`forgets sales and credit notes older than ${SALES_RECORD_DAYS} days`, async () => {
    const start = Date.parse('2026-01-01T10:00:00.000Z');
    let now = start;
    const p = createTestPlatform({ now: () => now });
    await recordFinalSale(sale('ALP-1'), p);
    await recordCreditNote(note('CN-ALP-1', 'ALP-1', 1), p);
    now = start + SALES_RECORD_DAYS * DAY;
    await recordFinalSale(sale('ALP-2'), p);
    expect(await recordedSale('store-1', 'ALP-1', p)).not.toBeNull();
    now += 1;
    await recordFinalSale(sale('ALP-3'), p);
    expect(await recordedSale('store-1', 'ALP-1', p)).toBeNull();
    expect(await recordedCreditNotes('store-1', 'ALP-1', p)).toEqual([]);
    expect(await recordedSale('store-1', 'ALP-2', p)).not.toBeNull();
  });
});
