import { describe, expect, it } from 'vitest';
import {
  ean13CheckDigit, readScaleBarcode, SCALE_CHECK_DIGIT_WRONG, SCALE_VALUE_ZERO, scaleLayoutsOf, scaleQuantity, type ScaleLayout,
} from './scaleBarcode';

// A label as the scale prints it: the first twelve digits and their check digit.
const label = (first12: string) => `${first12}${ean13CheckDigit(first12)}`;

const layouts: ScaleLayout[] = [
  { prefix: '21', itemCodeDigits: 5, valueKind: 'weight', decimals: 3 },
  { prefix: '22', itemCodeDigits: 5, valueKind: 'price', decimals: 2 },
  { prefix: '250', itemCodeDigits: 4, valueKind: 'weight', decimals: 3 },
  { prefix: '2', itemCodeDigits: 6, valueKind: 'price', decimals: 2 },
];

describe('a scanned scale label', () => {
  it('has the EAN-13 check digit of a real label', () => {
    expect(ean13CheckDigit('400638133393')).toBe(1); // 4006381333931, a published example
  });

  it.each([
    ['a weight label: 1.234 kg of item 10002', label('211000201234'), { itemCode: '10002', valueKind: 'weight', value: 1.234 }],
    ['a weight label under 1 kg', label('211000400250'), { itemCode: '10004', valueKind: 'weight', value: 0.25 }],
    ['a price label: ₹123.45 of item 10006', label('221000612345'), { itemCode: '10006', valueKind: 'price', value: 123.45 }],
    ['a three-digit prefix with a four-digit item code', label('250123405000'), { itemCode: '1234', valueKind: 'weight', value: 5 }],
    ['the longest prefix wins over "2"', label('221234500999'), { itemCode: '12345', valueKind: 'price', value: 9.99 }],
    ['a one-digit prefix with a six-digit item code', label('240000700500'), { itemCode: '400007', valueKind: 'price', value: 5 }],
  ])('%s', (_case, code, reading) => {
    expect(readScaleBarcode(code, layouts)).toEqual({ scale: true, ...reading });
  });

  it.each([
    ['a wrong check digit', `211000201234${(ean13CheckDigit('211000201234') + 1) % 10}`, { scale: true, refused: SCALE_CHECK_DIGIT_WRONG }],
    ['a zero weight', label('211000200000'), { scale: true, refused: SCALE_VALUE_ZERO }],
    ['an ordinary product barcode', '8901000000013', { scale: false }],
    ['twelve digits', '211000201234', { scale: false }],
    ['letters', 'ALP-SHIRT-M', { scale: false }],
  ])('%s', (_case, code, reading) => {
    expect(readScaleBarcode(code, layouts)).toEqual(reading);
  });

  it('is an ordinary barcode when the store lists no layouts', () => {
    expect(readScaleBarcode(label('211000201234'), [])).toEqual({ scale: false });
  });
});

describe('the layouts of the organisation settings', () => {
  it('keeps the layouts that make an EAN-13 and leaves out the rest', () => {
    const settings = { scaleLayouts: [
      { prefix: '21', itemCodeDigits: 5, valueKind: 'weight', decimals: 3 },
      { prefix: '21', itemCodeDigits: 4, valueKind: 'weight', decimals: 3 },
      { prefix: '2A', itemCodeDigits: 5, valueKind: 'weight', decimals: 3 },
      { prefix: '22', itemCodeDigits: 5, valueKind: 'count', decimals: 2 },
      null,
    ] };
    expect(scaleLayoutsOf(settings)).toEqual([layouts[0]]);
    expect(scaleLayoutsOf({})).toEqual([]);
    expect(scaleLayoutsOf(null)).toEqual([]);
  });
});

describe('the quantity a label bills', () => {
  it.each([
    ['a weight, in kg', { valueKind: 'weight' as const, value: 1.234 }, 62, 1.234],
    ['a price at the rate per kg', { valueKind: 'price' as const, value: 123.45 }, 80, 123.45 / 80],
    ['a price for an item without a rate', { valueKind: 'price' as const, value: 10 }, 0, null],
  ])('%s', (_case, reading, rate, qty) => {
    expect(scaleQuantity(reading, rate)).toBe(qty);
  });

  it('a price label bills its price to the paisa', () => {
    for (const [price, rate] of [[123.45, 80], [57.2, 32.5], [1, 960], [999.99, 148]]) {
      const qty = scaleQuantity({ valueKind: 'price', value: price }, rate);
      expect((qty ?? 0) * rate).toBeCloseTo(price, 9);
    }
  });
});
