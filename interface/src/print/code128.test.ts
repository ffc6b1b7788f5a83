import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { code128Widths } from './code128';

/** The bars as a reader sees them: two pixels a module, ten modules of quiet zone either side. */
function readBack(widths: number[]): string {
  const scale = 2;
  const modules = widths.flatMap((width, index) => Array(width).fill(index % 2 === 0 ? '1' : '0'));
  const line = [...Array(10).fill('0'), ...modules, ...Array(10).fill('0')].flatMap((bit) => Array(scale).fill(bit));
  const height = 40;
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tavorin-code128-'));
  try {
    const file = path.join(folder, 'barcode.pbm');
    fs.writeFileSync(file, `P1\n${line.length} ${height}\n${Array(height).fill(line.join(' ')).join('\n')}\n`);
    return execFileSync('zbarimg', ['--raw', '-q', '-Sdisable', '-Scode128.enable', file], { encoding: 'utf8' }).replace(/\n$/, '');
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

describe('the invoice number as a Code 128 barcode', () => {
  it.each(['MFH-1001', 'CN-MFH-7', 'INV/2026-27/0042', 'a b~'])('reads back as %s', (text) => {
    const widths = code128Widths(text)!;
    // Start, the characters, the check symbol: 11 modules each; the stop symbol 13.
    expect(widths.reduce((sum, width) => sum + width, 0)).toBe(11 * (text.length + 2) + 13);
    expect(readBack(widths)).toBe(text);
  });

  it('draws nothing for text outside printable ASCII', () => {
    expect(code128Widths('')).toBeNull();
    expect(code128Widths('बिल-1')).toBeNull();
  });
});
