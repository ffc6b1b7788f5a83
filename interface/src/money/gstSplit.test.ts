import { describe, expect, it } from 'vitest';
import { gstBreakup, placeOfSupply, type GstFigures, type GstLine } from './gstSplit';

// The expected figures are worked out here on their own, in whole paise with BigInt: the tax
// in a GST-inclusive amount A at r % is A × r / (100 + r), rounded to the paisa (halves away
// from zero); CGST is the larger half, SGST the rest; an inter-state supply is all IGST.
interface Line { paise: number; rate: string; hsn: string }

function roundedQuotient(n: bigint, d: bigint): bigint {
  const sign = n < 0n ? -1n : 1n;
  const m = n * sign;
  return sign * ((2n * m + d) / (2n * d));
}

function expectedFigures({ paise, rate }: Line, interState: boolean): GstFigures {
  const [whole, fraction = ''] = rate.split('.');
  const hundredths = BigInt(whole + fraction.padEnd(2, '0'));
  const tax = roundedQuotient(BigInt(paise) * hundredths, 10000n + hundredths);
  const cgst = interState ? 0n : roundedQuotient(tax, 2n);
  const sgst = interState ? 0n : tax - cgst;
  return { amount: paise, taxable: paise - Number(tax), tax: Number(tax), cgst: Number(cgst), sgst: Number(sgst), igst: interState ? Number(tax) : 0 };
}

function summed(lines: Line[], interState: boolean): GstFigures {
  const sum: GstFigures = { amount: 0, taxable: 0, tax: 0, cgst: 0, sgst: 0, igst: 0 };
  for (const line of lines) {
    const figures = expectedFigures(line, interState);
    for (const key of Object.keys(sum) as (keyof GstFigures)[]) sum[key] += figures[key];
  }
  return sum;
}

const seller = '27ABCDE1234F1Z5';

interface BillCase {
  buyerGstin: string;
  sellerGstin?: string;
  lines: Line[];
  interState: boolean;
  state: string;
}

const cases: Record<string, BillCase> = {
  'B2C within the store\'s state, an odd paisa split': {
    buyerGstin: '',
    lines: [{ paise: 9900, rate: '5', hsn: '6109' }, { paise: 118000, rate: '18', hsn: '6205' }],
    interState: false,
    state: '27',
  },
  'B2B within the state at three rates': {
    buyerGstin: '27AAPFU0939F1ZV',
    lines: [{ paise: 3333, rate: '12', hsn: '6203' }, { paise: 10500, rate: '5', hsn: '6109' }, { paise: 59000, rate: '18', hsn: '6205' }, { paise: 1050, rate: '28', hsn: '8517' }],
    interState: false,
    state: '27',
  },
  'B2B to another state': {
    buyerGstin: '29AAGCR4375J1ZU',
    lines: [{ paise: 9900, rate: '5', hsn: '6109' }, { paise: 3333, rate: '12', hsn: '6203' }],
    interState: true,
    state: '29',
  },
  'B2C with a buyer GSTIN of another state': {
    buyerGstin: '07AAACB2230M1ZS',
    lines: [{ paise: 100, rate: '18', hsn: '' }],
    interState: true,
    state: '07',
  },
  'one HSN code at two rates': {
    buyerGstin: '27AAPFU0939F1ZV',
    lines: [{ paise: 9900, rate: '5', hsn: '6109' }, { paise: 112000, rate: '12', hsn: '6109' }, { paise: 4999, rate: '5', hsn: '6109' }],
    interState: false,
    state: '27',
  },
  'paise that barely hold a tax, fractional rates and a return': {
    buyerGstin: '',
    lines: [
      { paise: 3, rate: '18', hsn: '7113' },
      { paise: 7, rate: '5', hsn: '7113' },
      { paise: 105, rate: '5', hsn: '7113' },
      { paise: 100000, rate: '0.25', hsn: '7102' },
      { paise: 20000, rate: '12.5', hsn: '7113' },
      { paise: -9900, rate: '5', hsn: '6109' },
      { paise: 50000, rate: '0', hsn: '0401' },
    ],
    interState: false,
    state: '27',
  },
  'a seller without a GSTIN sells within its own state': {
    sellerGstin: '',
    buyerGstin: '29AAGCR4375J1ZU',
    lines: [{ paise: 9900, rate: '5', hsn: '6109' }],
    interState: false,
    state: '29',
  },
};

describe('GST split with place of supply', () => {
  it.each(Object.entries(cases))('%s', (_case, { buyerGstin, sellerGstin = seller, lines, interState, state }) => {
    const supply = placeOfSupply(sellerGstin, buyerGstin);
    expect(supply).toMatchObject({ interState, stateCode: state });

    const gstLines: GstLine[] = lines.map((line) => ({ amount: line.paise / 100, taxRate: Number(line.rate), hsn: line.hsn }));
    const breakup = gstBreakup(gstLines, supply.interState);
    expect(breakup.lines).toEqual(lines.map((line) => expectedFigures(line, interState)));
    expect(breakup.total).toEqual(summed(lines, interState));

    const rates = [...new Set(lines.map((line) => line.rate))];
    expect(breakup.byRate).toEqual(rates.map((rate) => ({
      taxRate: Number(rate), hsn: '', ...summed(lines.filter((line) => line.rate === rate), interState),
    })));
    const codes = [...new Set(lines.map((line) => `${line.hsn}/${line.rate}`))];
    expect(breakup.byHsnAndRate).toEqual(codes.map((code) => {
      const group = lines.filter((line) => `${line.hsn}/${line.rate}` === code);
      return { taxRate: Number(group[0].rate), hsn: group[0].hsn, ...summed(group, interState) };
    }));

    for (const row of [...breakup.lines, ...breakup.byRate, ...breakup.byHsnAndRate, breakup.total]) {
      expect(row.cgst + row.sgst + row.igst).toBe(row.tax);
      expect(row.taxable + row.tax).toBe(row.amount);
    }
  });

  it('the ₹99 line at 5 %: 4.71 of tax as 2.36 CGST and 2.35 SGST', () => {
    expect(gstBreakup([{ amount: 99, taxRate: 5, hsn: '' }], false).lines[0]).toEqual({ amount: 9900, taxable: 9429, tax: 471, cgst: 236, sgst: 235, igst: 0 });
  });

  it('names the state of the supply', () => {
    expect(placeOfSupply(seller, '')).toEqual({ stateCode: '27', stateName: 'Maharashtra', interState: false });
    expect(placeOfSupply('', 'GSTIN?')).toEqual({ stateCode: '', stateName: '', interState: false });
    expect(placeOfSupply(seller, ' 33AAACT2727Q1ZW')).toEqual({ stateCode: '33', stateName: 'Tamil Nadu', interState: true });
  });
});
