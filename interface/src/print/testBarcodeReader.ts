// Reads barcodes back with Debian's zbar-tools, as a scanner at the counter would: from bars
// given as module widths, or from a printed bitmap.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

/** The Code 128 symbols zbarimg finds in a bitmap of 1 (black) and 0 dots, one a line. */
export function readCode128Bitmap(width: number, height: number, dotAt: (x: number, y: number) => number): string[] {
  const rows: string[] = [];
  for (let y = 0; y < height; y += 1) rows.push(Array.from({ length: width }, (_, x) => dotAt(x, y)).join(' '));
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tavorin-code128-'));
  try {
    const file = path.join(folder, 'barcode.pbm');
    fs.writeFileSync(file, `P1\n${width} ${height}\n${rows.join('\n')}\n`);
    const read = execFileSync('zbarimg', ['--raw', '-q', '-Sdisable', '-Scode128.enable', file], { encoding: 'utf8' });
    return read.split('\n').filter(Boolean);
  } catch (failure) {
    // zbarimg exits with 4 when it finds no code.
    if ((failure as { status?: number }).status === 4) return [];
    throw failure;
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

/** The bars as printed: `dots` a module, ten modules of quiet zone either side, 40 dots high. */
export function readCode128(widths: readonly number[], dots = 2): string {
  const modules = widths.flatMap((width, index) => Array<number>(width).fill(index % 2 === 0 ? 1 : 0));
  const line = [...Array<number>(10).fill(0), ...modules, ...Array<number>(10).fill(0)].flatMap((bit) => Array<number>(dots).fill(bit));
  return readCode128Bitmap(line.length, 40, (x) => line[x]).join('\n');
}
