// The two roll papers of the thermal receipt. The receipt is the same on both; only the column,
// its padding and the base text size change. The page is the roll itself, and the column is
// what a roll printer of that width can print: 72 mm of an 80 mm roll (576 dots at 203 dpi),
// 48 mm of a 58 mm roll (384 dots), centred on the roll.

export type ReceiptPaper = '58mm' | '80mm';

export interface ReceiptPaperSize {
  /** Width of the roll, which is the width of the printed page. */
  rollWidth: string;
  /** Width of the printed column on the roll. */
  printableColumn: string;
  innerPadding: string;
  baseTextSize: string;
  /** Width of the receipt in the on-screen preview. */
  previewWidth: string;
}

export const receiptPaperSizes: Record<ReceiptPaper, ReceiptPaperSize> = {
  '80mm': { rollWidth: '80mm', printableColumn: '72mm', innerPadding: '2mm', baseTextSize: '12px', previewWidth: '300px' },
  '58mm': { rollWidth: '58mm', printableColumn: '48mm', innerPadding: '1mm', baseTextSize: '10px', previewWidth: '220px' },
};

const MM_PER_CSS_PIXEL = 25.4 / 96;
// Printers take no page shorter than this; a receipt is longer anyway.
const SHORTEST_PAGE_MM = 20;
// Print engines round the page down to their dots (300 dpi: 0.085 mm, a 203 dpi roll: 0.125 mm);
// a receipt that filled its page to the last fraction would then spill a blank second page.
const ROUNDING_ROOM_MM = 0.5;

/**
 * The page a print goes on, in millimetres: A4, or the roll at its own width, as long as the
 * receipt printed on it (its height in CSS pixels at the printed column's width), in whole
 * millimetres rounded up, with room for the print engine's own rounding, so the last line is
 * never cut off or pushed onto a page of its own.
 */
export function pageMillimetres(paper: ReceiptPaper | 'A4', contentHeightPx: number): { pageWidthMm: number; pageHeightMm: number } {
  if (paper === 'A4') return { pageWidthMm: 210, pageHeightMm: 297 };
  return {
    pageWidthMm: parseFloat(receiptPaperSizes[paper].rollWidth),
    pageHeightMm: Math.max(SHORTEST_PAGE_MM, Math.ceil(contentHeightPx * MM_PER_CSS_PIXEL + ROUNDING_ROOM_MM)),
  };
}

/** The page as the print styles declare it: A4 with its margin, a roll without margins. */
export function printedPage(paper: ReceiptPaper | 'A4', contentHeightPx: number): { size: string; margin: string } {
  if (paper === 'A4') return { size: 'A4 portrait', margin: '10mm' };
  const { pageWidthMm, pageHeightMm } = pageMillimetres(paper, contentHeightPx);
  return { size: `${pageWidthMm}mm ${pageHeightMm}mm`, margin: '0' };
}
