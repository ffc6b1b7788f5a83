// A QR code as a square of dark and light modules, for the printed and on-screen codes (UPI
// payment, e-invoice). The text is encoded as UTF-8 bytes, so any text reads back exactly.
import qrcode from 'qrcode-generator';

export type QrLevel = 'L' | 'M' | 'Q' | 'H';

export interface QrMatrix {
  /** Modules per side. */
  size: number;
  /** Row-major: dark[row * size + col]. */
  dark: boolean[];
}

function utf8Bytes(text: string): number[] {
  return Array.from(new TextEncoder().encode(text));
}

export function qrMatrix(text: string, level: QrLevel = 'M'): QrMatrix {
  const code = qrcode(0, level);
  // The library reads a text as one byte per character; hand it the UTF-8 bytes as such.
  code.addData(String.fromCharCode(...utf8Bytes(text)), 'Byte');
  code.make();
  const size = code.getModuleCount();
  const dark: boolean[] = [];
  for (let row = 0; row < size; row += 1) {
    for (let col = 0; col < size; col += 1) dark.push(code.isDark(row, col));
  }
  return { size, dark };
}

/** One SVG path over the dark modules, in module units, with a quiet zone of `margin` modules. */
export function qrPath(matrix: QrMatrix, margin = 4): { path: string; viewBox: number } {
  const parts: string[] = [];
  for (let row = 0; row < matrix.size; row += 1) {
    for (let col = 0; col < matrix.size; col += 1) {
      if (matrix.dark[row * matrix.size + col]) parts.push(`M${col + margin} ${row + margin}h1v1h-1z`);
    }
  }
  return { path: parts.join(''), viewBox: matrix.size + 2 * margin };
}
