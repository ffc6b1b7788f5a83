import { describe, expect, it } from 'vitest';
import { qrMatrix, qrPath } from './qrMatrix';

describe('qrMatrix', () => {
  it('grows with the text and keeps a square of modules', () => {
    const short = qrMatrix('upi://pay?pa=shop@upi&am=1.00');
    const long = qrMatrix('x'.repeat(600));
    expect(short.dark).toHaveLength(short.size * short.size);
    expect(long.size).toBeGreaterThan(short.size);
  });

  it('encodes text beyond Latin-1 as UTF-8 instead of cutting each character to a byte', () => {
    // Cut to one byte each, both texts would be the same bytes and the same code.
    expect(qrMatrix('₹ 10').dark).not.toEqual(qrMatrix('¹ 10').dark);
  });

  it('draws one unit square per dark module inside the quiet zone', () => {
    const matrix = qrMatrix('A');
    const { path, viewBox } = qrPath(matrix, 4);
    expect(viewBox).toBe(matrix.size + 8);
    expect(path.match(/M/g)).toHaveLength(matrix.dark.filter(Boolean).length);
    expect(path.startsWith('M4 4h1v1h-1z')).toBe(true); // the finder pattern's corner is dark
  });
});
