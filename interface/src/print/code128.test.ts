import { describe, expect, it } from 'vitest';
import { code128Widths } from './code128';
import { readCode128 } from './testBarcodeReader';

describe('the invoice number as a Code 128 barcode', () => {
  it.each(['MFH-1001', 'CN-MFH-7', 'INV/2026-27/0042', 'a b~'])('reads back as %s', (text) => {
    const widths = code128Widths(text)!;
    // Start, the characters, the check symbol: 11 modules each; the stop symbol 13.
    expect(widths.reduce((sum, width) => sum + width, 0)).toBe(11 * (text.length + 2) + 13);
    expect(readCode128(widths)).toBe(text);
  });

  it('draws nothing for text outside printable ASCII', () => {
    expect(code128Widths('')).toBeNull();
    expect(code128Widths('बिल-1')).toBeNull();
  });
});
