import { describe, expect, it } from 'vitest';
import { pdfFileNameFor, type PdfCopy } from './pdfFileName';

const copy = (invoiceNumber: string, more: Partial<PdfCopy> = {}): PdfCopy => ({
  storeId: '3', invoiceNumber, templateId: 'thermal_compact', paper: '80mm', duplicate: false, ...more,
});

// What the host takes as a PDF name (a bare file name), and what Windows and Linux both take.
const HOST_NAME = /^[A-Za-z0-9_-][A-Za-z0-9 ._-]*\.pdf$/;
function expectSafe(name: string) {
  expect(name).toMatch(HOST_NAME);
  expect(name).not.toContain('..');
  expect(name.length).toBeLessThanOrEqual(120);
}

/** Names as a file system that ignores case sees them. */
const folded = (names: string[]) => new Set(names.map((name) => name.toLowerCase()));

describe('PDF copy names', () => {
  it('carry the store, the number, the format and the paper, readable for upper-case numbers', () => {
    expect(pdfFileNameFor(copy('INV/2026/0001'))).toBe('Store-3 INV_2f2026_2f0001 thermal_compact 80mm.pdf');
    expect(pdfFileNameFor(copy('INV-000123', { templateId: 'standard_gst_a4', paper: 'A4', duplicate: true })))
      .toBe('Store-3 INV-000123 standard_gst_a4 A4 DUPLICATE.pdf');
    expect(pdfFileNameFor(copy(''))).toBe('Store-3 _ thermal_compact 80mm.pdf');
  });

  it('keep numbers apart that differ only by a separator or by case, also where case is ignored', () => {
    const numbers = ['INV/1', 'INV-1', 'INV_1', 'INV 1', 'INV.1', 'INV..1', 'INV:1', 'INV\\1', 'inv-1', 'Inv-1', 'iNV-1',
      'INV_2f1', 'INV_2F1', 'INV.i1', 'INV१', 'bill', 'BILL', '_', ''];
    const names = numbers.map((n) => pdfFileNameFor(copy(n)));
    names.forEach(expectSafe);
    expect(folded(names).size).toBe(numbers.length);
  });

  it('keep the same number of two stores apart', () => {
    const names = ['1', '12', 'a', 'A', 'store 1', 'store-1', '', '_'].flatMap((storeId) =>
      ['1', '21', 'INV-1', ''].map((n) => pdfFileNameFor(copy(n, { storeId }))));
    names.forEach(expectSafe);
    expect(folded(names).size).toBe(names.length);
  });

  it('keep any two texts apart, shown on random numbers of the characters that confuse', () => {
    const alphabet = ['A', 'a', 'B', 'b', 'F', 'f', '2', '/', '-', '_', '.', ' ', 'é'];
    let seed = 7;
    const random = () => {
      seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
      return seed / 2 ** 32;
    };
    const numbers = new Set<string>();
    while (numbers.size < 3000) {
      numbers.add(Array.from({ length: 1 + Math.floor(random() * 6) }, () => alphabet[Math.floor(random() * alphabet.length)]).join(''));
    }
    const names = [...numbers].map((n) => pdfFileNameFor(copy(n)));
    names.forEach(expectSafe);
    expect(folded(names).size).toBe(numbers.size);
  });

  it('shorten a very long number or store to a safe name that still tells them apart', () => {
    const long = 'inv/'.repeat(40);
    const names = [copy(`${long}1`), copy(`${long}2`), copy('1', { storeId: `${long}` }), copy('2', { storeId: `${long}` })].map(pdfFileNameFor);
    names.forEach(expectSafe);
    expect(folded(names).size).toBe(4);
  });
});
