import { describe, expect, it } from 'vitest';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { addPrintNote, pendingPrintNotes, printNotesPrinted, resavedSaleNote } from './printNotes';

describe('notes for the next print', () => {
  it('keeps each note until a print has carried it, and notes added meanwhile for the print after', async () => {
    const p = createTestPlatform();
    expect(await pendingPrintNotes(p)).toBe('');
    await addPrintNote(resavedSaleNote('ALP-12', 'ALP-57'), p);
    await addPrintNote(resavedSaleNote('ALP-13', 'ALP-58'), p);
    const printed = await pendingPrintNotes(p);
    expect(printed).toBe('Note: bill ALP-12 was saved again as ALP-57.\nNote: bill ALP-13 was saved again as ALP-58.');

    await addPrintNote(resavedSaleNote('ALP-14', 'ALP-59'), p);
    await printNotesPrinted(printed, p);
    expect(await pendingPrintNotes(p)).toBe('Note: bill ALP-14 was saved again as ALP-59.');
  });
});
