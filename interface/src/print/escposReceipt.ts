// The receipt as ESC/POS commands for a receipt printer that takes them directly: its lines as
// text (or as one raster image), the UPI QR, a drawer pulse when asked, and the cut, last.
import ReceiptPrinterEncoder from '@point-of-sale/receipt-printer-encoder';
import { code128Widths } from './code128';
import { qrMatrix } from './qrMatrix';
import type { ReceiptLine } from './receiptLines';

/** Characters a line on each roll: Font A on 58 mm and 80 mm, Font B on a 58 mm head. */
export const RECEIPT_COLUMNS = [32, 42, 48] as const;
export type ReceiptColumns = (typeof RECEIPT_COLUMNS)[number];

/** Dots across the head: 384 on a 58 mm roll (32 or 42 columns), 576 on 80 mm (48). */
export function headDots(columns: ReceiptColumns): number {
  return columns === 48 ? 576 : 384;
}

/**
 * Dots a QR module takes, at most `largest`: a long text (the e-invoice's signed code runs to
 * a thousand characters) makes many modules, and the code with its quiet zone must fit the head.
 */
export function qrModuleDots(payload: string, widthDots: number, largest: number): number {
  return Math.max(1, Math.min(largest, Math.floor(widthDots / (qrMatrix(payload).size + 8))));
}

/** A receipt's barcode height in dots: 8 mm at 203 dpi, tall enough for a hand scanner. */
export const BARCODE_HEIGHT_DOTS = 64;

/**
 * Dots a Code 128 module takes (2 to 4, as ESC/POS sets them), the widest at which the code
 * fits the head with four modules clear either side (the roll's margin beyond the head makes up
 * the quiet zone a scanner needs); null when even the narrowest does not fit, or the text is
 * not one Code 128 can write.
 */
export function barcodeModuleDots(payload: string, widthDots: number): number | null {
  const widths = code128Widths(payload);
  if (!widths) return null;
  const modules = widths.reduce((sum, width) => sum + width, 0) + 8;
  for (const dots of [4, 3, 2]) if (modules * dots <= widthDots) return dots;
  return null;
}

/** The drawer connector pins a pulse can drive. */
export type DrawerPin = 2 | 5;

/** The receipt drawn by the web engine: RGBA pixels, as a canvas gives them. */
export interface ReceiptPicture {
  width: number;
  height: number;
  data: Uint8ClampedArray;
}

export interface EscPosOptions {
  columns: ReceiptColumns;
  /** The drawer to kick after printing; none leaves it shut. */
  openDrawer?: DrawerPin | null;
}

function encoderFor(columns: ReceiptColumns) {
  // Font B fits 42 characters on a 58 mm head where Font A fits 32; the encoder works out the
  // narrower font's count itself from the head's Font A count.
  const encoder = new ReceiptPrinterEncoder({ language: 'esc-pos', columns: columns === 42 ? 32 : columns, feedBeforeCut: 4, newline: '\n' });
  encoder.initialize();
  if (columns === 42) encoder.font('B');
  return encoder;
}

function finish(encoder: ReturnType<typeof encoderFor>, openDrawer: DrawerPin | null | undefined): Uint8Array {
  // ESC p: pin 2 is device 0, pin 5 device 1; the pulse comes before the cut so the cut is last.
  if (openDrawer) encoder.pulse(openDrawer === 5 ? 1 : 0, 100, 500);
  encoder.cut('partial');
  // The encoder ends every block with a line feed, also the cut; a feed after the cut would
  // only push the next receipt's paper out blank.
  const bytes = encoder.encode();
  let end = bytes.length;
  while (end > 0 && bytes[end - 1] === 0x0a) end -= 1;
  return bytes.subarray(0, end);
}

export function escPosReceipt(lines: readonly ReceiptLine[], { columns, openDrawer }: EscPosOptions): Uint8Array {
  const encoder = encoderFor(columns);
  for (const line of lines) {
    if (line.kind === 'rule') {
      encoder.align('left').line((line.style === 'double' ? '=' : '-').repeat(columns));
    } else if (line.kind === 'barcode') {
      const dots = barcodeModuleDots(line.payload, headDots(columns));
      // The encoder's width 1 to 3 sets modules of 2 to 4 dots; code set B is chosen for the text.
      if (dots) encoder.align('center').barcode(line.payload, 'code128', { height: BARCODE_HEIGHT_DOTS, width: dots - 1, text: 'none' }).newline();
    } else if (line.kind === 'qr') {
      const size = qrModuleDots(line.payload, headDots(columns), 6);
      encoder.align('center').qrcode(line.payload, { model: 2, size, errorlevel: 'm' }).newline();
    } else {
      encoder.align(line.align).bold(line.bold).size(line.size, line.size).line(line.text).size(1, 1).bold(false);
    }
  }
  return finish(encoder, openDrawer);
}

/**
 * The receipt printed as one raster image at the head's width, for text the printer's code
 * pages lack (₹, Hindi): each dot black or white by a fixed threshold, as a 1-bit head prints.
 */
export function escPosRasterReceipt(picture: ReceiptPicture, { columns, openDrawer }: EscPosOptions): Uint8Array {
  const encoder = encoderFor(columns);
  encoder.align('left').image({ width: picture.width, height: picture.height, data: picture.data }, {
    width: picture.width, height: picture.height, mode: 'raster', algorithm: 'threshold', threshold: 128,
  });
  return finish(encoder, openDrawer);
}

/** The drawer pulse alone, for opening the drawer without a sale. */
export function escPosDrawerPulse(pin: DrawerPin): Uint8Array {
  return new ReceiptPrinterEncoder({ language: 'esc-pos' }).initialize().pulse(pin === 5 ? 1 : 0, 100, 500).encode();
}
