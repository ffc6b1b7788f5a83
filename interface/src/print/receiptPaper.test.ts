import { describe, expect, it } from 'vitest';
import { printedPage, receiptPaperSizes } from './receiptPaper';

describe('printed page', () => {
  it.each<['A4' | '80mm' | '58mm', number, { size: string; margin: string }]>([
    ['A4', 5000, { size: 'A4 portrait', margin: '10mm' }],
    // 96 CSS pixels are an inch; a part of a millimetre still gets its own.
    ['80mm', 96, { size: '80mm 26mm', margin: '0' }],
    ['58mm', 1890, { size: '58mm 501mm', margin: '0' }],
    // Just short of a whole millimetre: the engine rounds the page down to its dots, so a page
    // of exactly 168 mm would push the receipt's last fraction onto a blank second page.
    ['80mm', 634.5625, { size: '80mm 169mm', margin: '0' }],
    ['58mm', 0, { size: '58mm 20mm', margin: '0' }],
  ])('%s paper, %s px of receipt: %j', (paper, height, page) => {
    expect(printedPage(paper, height)).toEqual(page);
  });

  it('prints the receipt in the width a roll printer prints, centred on the roll', () => {
    expect(Object.values(receiptPaperSizes).map(({ rollWidth, printableColumn }) => [rollWidth, printableColumn])).toEqual([['80mm', '72mm'], ['58mm', '48mm']]);
  });
});
