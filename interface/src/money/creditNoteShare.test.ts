import { describe, expect, it } from 'vitest';
import { ReturnBeyondSale, returnShare, returnableQty, soldLineFigures } from './creditNoteShare';
import { breakupOfFigures, placeOfSupply, type GstFigures } from './gstSplit';

const plain = { tableDiscountMode: 'amount', totals: { itemNetSum: 0, extraDisc: 0 } };
const figures = (amount: number, tax: number, cgst: number, sgst: number, igst = 0): GstFigures =>
  ({ amount, taxable: amount - tax, tax, cgst, sgst, igst });

interface ReturnCase {
  what: string;
  line: { qty: number; rate: number; discountValue?: number; taxRate: number };
  bill?: typeof plain;
  interState?: boolean;
  /** Each return in turn: its quantity and what it credits, in paise. */
  returns: [number, GstFigures][];
}

describe('the credit for a return', () => {
  it.each<ReturnCase>([
    {
      what: 'part of a line with a line discount, then the rest',
      // 3 × 999 less 100 = 2897.00 at 5 %: tax 137.95 (CGST 68.98, SGST 68.97)
      line: { qty: 3, rate: 999, discountValue: 100, taxRate: 5 },
      returns: [[1, figures(96567, 4598, 2299, 2299)], [2, figures(193133, 9197, 4599, 4598)]],
    },
    {
      what: 'a line of a bill whose extra discount was spread over its lines',
      // 2 × 1000 at 12 % on a bill of 2500 with 300 off: the line prints 1760.00, tax 188.57
      line: { qty: 2, rate: 1000, taxRate: 12 },
      bill: { tableDiscountMode: 'amount', totals: { itemNetSum: 2500, extraDisc: 300 } },
      returns: [[1, figures(88000, 9429, 4715, 4714)], [1, figures(88000, 9428, 4714, 4714)]],
    },
    {
      what: 'a B2B inter-state sale: IGST only',
      line: { qty: 1, rate: 11800, taxRate: 18 },
      interState: placeOfSupply('27AAPFU0939F1ZV', '29AAGCB7383J1Z4').interState,
      returns: [[1, figures(1180000, 180000, 0, 0, 180000)]],
    },
    {
      what: 'a weighed line returned in parts',
      // 1.5 kg × 333.33 = 499.995 → 500.00 at 5 %: tax 23.81
      line: { qty: 1.5, rate: 333.33, taxRate: 5 },
      returns: [[0.5, figures(16667, 794, 397, 397)], [0.25, figures(8333, 397, 199, 198)], [0.75, figures(25000, 1190, 595, 595)]],
    },
  ])('$what', ({ line, bill = plain, interState = false, returns }) => {
    const sold = soldLineFigures(line, bill, interState);
    let returned = 0;
    const credited: GstFigures[] = [];
    for (const [qty, expected] of returns) {
      const share = returnShare(sold, line.qty, returned, qty);
      expect(share).toEqual(expected);
      expect(share.cgst + share.sgst + share.igst).toBe(share.tax);
      credited.push(share);
      returned += qty;
    }
    // Returned whole, the line is credited exactly as it was sold.
    expect(breakupOfFigures(credited.map(() => ({ amount: 0, taxRate: line.taxRate, hsn: '' })), credited).total).toEqual(sold);
    expect(returnableQty(line.qty, returned)).toBe(0);
    expect(() => returnShare(sold, line.qty, returned, 0.001)).toThrow(ReturnBeyondSale);
  });

  it('credits a sale at two GST rates line by line, each at its own rate', () => {
    const lines = [{ qty: 2, rate: 105, taxRate: 5, hsn: '6205' }, { qty: 1, rate: 112, taxRate: 12, hsn: '6109' }];
    const shares = lines.map((line) => returnShare(soldLineFigures(line, plain, false), line.qty, 0, 1));
    const credit = breakupOfFigures(lines.map((line) => ({ amount: 0, taxRate: line.taxRate, hsn: line.hsn })), shares);
    expect(credit.byRate.map((row) => [row.taxRate, row.taxable, row.cgst, row.sgst])).toEqual([[5, 10000, 250, 250], [12, 10000, 600, 600]]);
    expect(credit.total).toEqual(figures(21700, 1700, 850, 850));
  });

  it('refuses more than is left and anything but a quantity above 0', () => {
    const sold = soldLineFigures({ qty: 2, rate: 100, taxRate: 0 }, plain, false);
    expect(() => returnShare(sold, 2, 1, 2)).toThrow('Only 1 can still be returned.');
    expect(() => returnShare(sold, 2, 0, 0)).toThrow(ReturnBeyondSale);
    expect(() => returnShare(sold, 2, 0, Number.NaN)).toThrow(ReturnBeyondSale);
  });
});
