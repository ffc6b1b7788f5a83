import { describe, expect, it } from 'vitest';
import { amountText } from './amountText';
import { billTotals, totalDiscount, type BillTotals } from './billTotals';
import type { CartLine, DiscountMode } from './cartLine';
import { lineValues } from './lineValues';
import { cartLine } from './testCartLine';

// The worked example: 1050 x 2 at 5 % GST with a 10 % line discount.
const shirts = cartLine({ mrp: 1200, rate: 1050, qty: 2, taxRate: 5, discountValue: 10 });

describe('line values', () => {
  it.each<[string, Partial<CartLine>, DiscountMode, Record<string, number>]>([
    ['worked example', shirts, 'percent', { gross: 2100, discount: 210, net: 1890, tax: 90, taxable: 1800, netRate: 945 }],
    ['rupee discount', { rate: 250, qty: 4, discountValue: 100, taxRate: 12 }, 'amount', { gross: 1000, discount: 100, net: 900, tax: 96.42857142857143, taxable: 803.5714285714286, netRate: 225 }],
    ['no tax', { rate: 99.5, qty: 3, taxRate: 0 }, 'amount', { gross: 298.5, discount: 0, net: 298.5, tax: 0, taxable: 298.5, netRate: 99.5 }],
    ['100 % discount', { rate: 500, qty: 1, discountValue: 100, taxRate: 18 }, 'percent', { gross: 500, discount: 500, net: 0, tax: 0, taxable: 0, netRate: 0 }],
    ['discount above gross', { rate: 100, qty: 1, discountValue: 150, taxRate: 5 }, 'amount', { gross: 100, discount: 150, net: -50, tax: -2.380952380952381, taxable: -47.61904761904762, netRate: -50 }],
    ['zero quantity', { rate: 100, qty: 0, discountValue: 10, taxRate: 5 }, 'percent', { gross: 0, discount: 0, net: 0, tax: 0, taxable: 0, netRate: 0 }],
    ['negative quantity', { rate: 100, qty: -2, discountValue: 10 }, 'amount', { gross: -200, discount: 10, net: -210, tax: 0, taxable: -210, netRate: 0 }],
    ['fractional quantity', { rate: 80, qty: 0.25 }, 'amount', { gross: 20, discount: 0, net: 20, tax: 0, taxable: 20, netRate: 80 }],
  ])('%s', (_case, fields, mode, expected) => {
    const values = lineValues(cartLine(fields), mode);
    for (const [field, value] of Object.entries(expected)) expect(values[field as keyof typeof values], field).toBeCloseTo(value, 9);
  });

  it('reads typed text and missing fields as numbers', () => {
    expect(lineValues({ rate: '12.5', qty: '4', discountValue: '', taxRate: undefined }, 'amount')).toEqual({
      gross: 50, discount: 0, net: 50, tax: 0, taxable: 50, netRate: 12.5,
    });
  });
});

interface TotalsCase {
  cart: CartLine[];
  mode?: DiscountMode;
  extra?: number | string;
  extraType?: DiscountMode;
  totals: BillTotals;
  /** "TOTAL DISCOUNT" as the summary panel writes it. */
  shownDiscount: string;
}

const totalsCases: Record<string, TotalsCase> = {
  'empty cart': {
    cart: [],
    totals: { mrp: 0, gross: 0, itemNetSum: 0, tax: 0, extraDisc: 0, net: 0 },
    shownDiscount: '0.00',
  },
  'worked example': {
    cart: [shirts],
    mode: 'percent',
    totals: { mrp: 2400, gross: 2100, itemNetSum: 1890, tax: 90, extraDisc: 0, net: 1890 },
    shownDiscount: '210.00',
  },
  'worked example with 90 rupees extra discount': {
    cart: [shirts],
    mode: 'percent',
    extra: '90',
    totals: { mrp: 2400, gross: 2100, itemNetSum: 1890, tax: 85.71428571428571, extraDisc: 90, net: 1800 },
    shownDiscount: '300.00',
  },
  'percent extra discount': {
    cart: [shirts],
    mode: 'percent',
    extra: 10,
    extraType: 'percent',
    totals: { mrp: 2400, gross: 2100, itemNetSum: 1890, tax: 81, extraDisc: 189, net: 1701 },
    shownDiscount: '399.00',
  },
  'extra discount equal to the item net sum': {
    cart: [shirts],
    mode: 'percent',
    extra: 1890,
    totals: { mrp: 2400, gross: 2100, itemNetSum: 1890, tax: 0, extraDisc: 1890, net: 0 },
    shownDiscount: '2100.00',
  },
  'extra discount above the item net sum': {
    cart: [shirts],
    mode: 'percent',
    extra: 2500,
    totals: { mrp: 2400, gross: 2100, itemNetSum: 1890, tax: 0, extraDisc: 2500, net: 0 },
    shownDiscount: '2710.00',
  },
  'surcharge': {
    cart: [shirts],
    mode: 'percent',
    extra: -110,
    totals: { mrp: 2400, gross: 2100, itemNetSum: 1890, tax: 90, extraDisc: -110, net: 2000 },
    shownDiscount: '100.00',
  },
  'percent extra discount on an empty item net sum': {
    cart: [cartLine({ qty: 0 })],
    extra: 50,
    extraType: 'percent',
    totals: { mrp: 0, gross: 0, itemNetSum: 0, tax: 0, extraDisc: 0, net: 0 },
    shownDiscount: '0.00',
  },
  'untaxed line beside a taxed one': {
    cart: [cartLine({ rate: 1120, taxRate: 12 }), cartLine({ rate: 300, qty: 2, taxRate: 0 })],
    totals: { mrp: 300, gross: 1720, itemNetSum: 1720, tax: 120, extraDisc: 0, net: 1720 },
    shownDiscount: '0.00',
  },
  'extra discount spread over lines of different rates': {
    cart: [cartLine({ rate: 1120, taxRate: 12 }), cartLine({ rate: 590, taxRate: 18 })],
    extra: 171,
    totals: { mrp: 200, gross: 1710, itemNetSum: 1710, tax: 189, extraDisc: 171, net: 1539 },
    shownDiscount: '171.00',
  },
  'amount discount above the line gross lowers the item net sum': {
    cart: [cartLine({ rate: 100, discountValue: 150 }), cartLine({ rate: 200 })],
    totals: { mrp: 200, gross: 300, itemNetSum: 150, tax: 0, extraDisc: 0, net: 150 },
    shownDiscount: '150.00',
  },
  'discount 50 read as rupees': {
    cart: [cartLine({ rate: 200, discountValue: 50 }), cartLine({ rate: 400, discountValue: 50 })],
    mode: 'amount',
    totals: { mrp: 200, gross: 600, itemNetSum: 500, tax: 0, extraDisc: 0, net: 500 },
    shownDiscount: '100.00',
  },
  'the same lines after switching to percent': {
    cart: [cartLine({ rate: 200, discountValue: 50 }), cartLine({ rate: 400, discountValue: 50 })],
    mode: 'percent',
    totals: { mrp: 200, gross: 600, itemNetSum: 300, tax: 0, extraDisc: 0, net: 300 },
    shownDiscount: '300.00',
  },
  'zero quantity line adds nothing': {
    cart: [shirts, cartLine({ rate: 999, qty: 0, discountValue: 5, taxRate: 18 })],
    mode: 'percent',
    totals: { mrp: 2400, gross: 2100, itemNetSum: 1890, tax: 90, extraDisc: 0, net: 1890 },
    shownDiscount: '210.00',
  },
  'negative quantity alone never makes the net negative': {
    cart: [cartLine({ rate: 100, qty: -2, discountValue: 10 })],
    totals: { mrp: -200, gross: -200, itemNetSum: -210, tax: 0, extraDisc: 0, net: 0 },
    shownDiscount: '10.00',
  },
  'negative quantity as a return against a sale': {
    cart: [cartLine({ rate: 500 }), cartLine({ rate: 100, qty: -2, discountValue: 10 })],
    extra: 10,
    totals: { mrp: -100, gross: 300, itemNetSum: 290, tax: 0, extraDisc: 10, net: 280 },
    shownDiscount: '20.00',
  },
};

describe('bill totals', () => {
  it.each(Object.entries(totalsCases))('%s', (_case, { cart, mode = 'amount', extra = 0, extraType = 'amount', totals, shownDiscount }) => {
    const actual = billTotals(cart, mode, extra, extraType);
    for (const [field, value] of Object.entries(totals)) expect(actual[field as keyof BillTotals], field).toBeCloseTo(value, 9);
    expect(amountText(totalDiscount(actual))).toBe(shownDiscount);
  });

  it('keeps the included GST unrounded after an extra discount', () => {
    const totals = billTotals([shirts], 'percent', 90, 'amount');
    expect(totals.tax).toBe((90 * 1800) / 1890);
    expect(amountText(totals.tax)).toBe('85.71');
  });

  it('reads an empty extra discount field as 0', () => {
    expect(billTotals([shirts], 'percent', '', 'percent')).toMatchObject({ extraDisc: 0, net: 1890, tax: 90 });
  });
});
