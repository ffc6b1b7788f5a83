import { describe, expect, it } from 'vitest';
import type { CartLine } from '../money/cartLine';
import { cartLine } from '../money/testCartLine';
import { descriptionParts, normaliseLine, type LineBillContext, type PrintableLine } from './printItem';

const rupees: LineBillContext = { tableDiscountMode: 'amount', totals: { itemNetSum: 0, extraDisc: 0 } };
const percent: LineBillContext = { ...rupees, tableDiscountMode: 'percent' };

describe('normalise line', () => {
  it.each<[string, Partial<CartLine>, LineBillContext, Record<string, number | string | boolean>]>([
    ['GST is contained in the price', { rate: 1180, qty: 1, taxRate: 18 }, rupees,
      { amount: 1180, taxAmt: 180, taxable: 1000, discountAmt: 0, discountPct: 0, isReturn: false }],
    ['percent discount', { rate: 200, qty: 1, discountValue: 10 }, percent,
      { discountAmt: 20, discountPct: 10, amount: 180 }],
    ['rupee discount', { rate: 250, qty: 2, discountValue: 50 }, rupees,
      { discountAmt: 50, discountPct: 10, amount: 450 }],
    ['gross 0', { rate: 0, qty: 3, discountValue: 5 }, rupees, { discountPct: 0, amount: -5 }],
    ['extra discount spread in proportion', { rate: 500, qty: 1, taxRate: 5 }, { ...rupees, totals: { itemNetSum: 1000, extraDisc: 100 } },
      { amount: 450, taxAmt: 21.43, taxable: 428.57 }],
    ['surcharge is not spread', { rate: 500, qty: 1 }, { ...rupees, totals: { itemNetSum: 1000, extraDisc: -100 } }, { amount: 500 }],
    ['extra discount beyond the item net sum leaves nothing', { rate: 500, qty: 1, taxRate: 18 }, { ...rupees, totals: { itemNetSum: 500, extraDisc: 800 } },
      { amount: 0, taxAmt: 0, taxable: 0 }],
    // A discount lowers a refund: rupees and percent alike.
    ['returned line, rupee discount', { rate: 590, qty: -2, discountValue: 100, taxRate: 18, unit: 'PCS' }, rupees,
      { qty: -2, amount: -1080, taxAmt: -164.75, taxable: -915.25, discountAmt: 100, discountPct: 100 / 1180 * 100, isReturn: true, qtyLabel: '2 PCS' }],
    ['returned line, percent discount', { rate: 200, qty: -1, discountValue: 10 }, percent,
      { amount: -180, discountAmt: 20, discountPct: 10 }],
    ['fractional quantity', { rate: 80, qty: 0.25, unit: 'KG' }, rupees, { amount: 20, qtyLabel: '0.25 KG' }],
    ['quantity to three decimals', { rate: 10, qty: 1.1 + 2.2, unit: 'KG' }, rupees, { qtyLabel: '3.3 KG' }],
    ['tax to the paisa of the printed amount', { rate: 99, qty: 1, taxRate: 5 }, rupees, { amount: 99, taxAmt: 4.71, taxable: 94.29 }],
  ])('%s', (_case, fields, bill, expected) => {
    const item = normaliseLine(cartLine(fields), 0, bill, false);
    for (const [field, value] of Object.entries(expected)) {
      if (typeof value === 'number') expect(item[field as keyof typeof item], field).toBeCloseTo(value, 9);
      else expect(item[field as keyof typeof item], field).toBe(value);
    }
  });

  it('fills a line that lacks fields from its module data, else from defaults', () => {
    const line: PrintableLine = { qty: '3', rate: '12.5', moduleData: { name: 'Paracetamol 500', unit: ' STRIP ', hsn: '3004' } };
    expect(normaliseLine(line, 4, rupees, false)).toMatchObject({
      sno: 5, name: 'Paracetamol 500', unit: 'STRIP', qtyLabel: '3 STRIP', hsn: '3004', amount: 37.5, taxRate: 0, taxAmt: 0,
    });
    expect(normaliseLine({}, 0, rupees, false)).toMatchObject({
      name: 'Unnamed Item', unit: 'PCS', qtyLabel: '0 PCS', hsn: '', qty: 0, rate: 0, amount: 0, description: '',
    });
    expect(normaliseLine({ unit: '   ', hsn: '', product: { hsn: ' 6109 ' } }, 0, rupees, false)).toMatchObject({ unit: 'PCS', hsn: '6109' });
  });

  it('keeps a placeholder unit, which is only left out of the description', () => {
    expect(normaliseLine(cartLine({ unit: '-' }), 0, rupees, false)).toMatchObject({ unit: '-', qtyLabel: '1 -' });
  });
});

describe('description parts', () => {
  it.each<[string, PrintableLine, boolean, string[]]>([
    ['garment: size and colour, placeholders left out', cartLine({ size: 'xl ', color: '-', unit: 'PCS', sku: 'SH-1' }), true, ['xl']],
    ['garment: nothing else', cartLine({ size: 'N/A', color: 'NONE' }), true, []],
    ['universal: repeats taken once', cartLine({ unit: 'PCS', sku: 'PCS', hsn: '6109' }), false, ['PCS', '6109']],
    ['universal: module data in order', {
      unit: 'STRIP', sku: 'default', hsn: ' 3004 ',
      moduleData: { power: '', composition: 'Paracetamol', generic_name: 'null', medicine_type: 'Tablet', expiry_date: '12/2027', batch_no: 'B12', pack_size: 10 },
    }, false, ['STRIP', '3004', '10', 'B12', '12/2027', 'Tablet', 'Paracetamol']],
    ['universal: size and colour are not described', cartLine({ size: 'M', color: 'Red', hsn: '-' }), false, []],
  ])('%s', (_case, line, garmentContext, parts) => {
    expect(descriptionParts(line, garmentContext)).toEqual(parts);
  });

  it('joins the parts with " | "', () => {
    expect(normaliseLine(cartLine({ unit: 'PCS', sku: 'PCS', hsn: '6109' }), 0, rupees, false).description).toBe('PCS | 6109');
  });
});
