// The two roll papers of the thermal receipt. The receipt is the same on both; only the column,
// its padding and the base text size change. The print frame takes width and padding from here,
// the receipt its base text size.

export type ReceiptPaper = '58mm' | '80mm';

export interface ReceiptPaperSize {
  /** Width of the printed column on the roll. */
  printableColumn: string;
  innerPadding: string;
  baseTextSize: string;
  /** Width of the receipt in the on-screen preview. */
  previewWidth: string;
}

export const receiptPaperSizes: Record<ReceiptPaper, ReceiptPaperSize> = {
  '80mm': { printableColumn: '76mm', innerPadding: '2mm', baseTextSize: '12px', previewWidth: '300px' },
  '58mm': { printableColumn: '54mm', innerPadding: '1mm', baseTextSize: '10px', previewWidth: '220px' },
};
