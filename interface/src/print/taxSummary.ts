// The GST of a print, summed per rate and per HSN code. Prices include GST, and CGST and SGST
// are each half of the tax; IGST is the whole of it.
import type { PrintItem } from './printItem';

export interface TaxRateGroup {
  rate: number;
  taxable: number;
  cgst: number;
  sgst: number;
  igst: number;
  totalTax: number;
}

export interface HsnSummaryRow {
  hsn: string;
  taxableValue: number;
  /** The rate of the first item of this code; items of one code at other rates still add in. */
  igstRate: number;
  igstAmt: number;
  cgstRate: number;
  sgstRate: number;
  cgstAmt: number;
  sgstAmt: number;
  totalTax: number;
}

/** One group per rate met, the rate 0 included, by ascending rate. */
export function taxRateGroups(items: readonly PrintItem[]): TaxRateGroup[] {
  const groups = new Map<number, TaxRateGroup>();
  for (const item of items) {
    let group = groups.get(item.taxRate);
    if (!group) {
      group = { rate: item.taxRate, taxable: 0, cgst: 0, sgst: 0, igst: 0, totalTax: 0 };
      groups.set(item.taxRate, group);
    }
    group.taxable += item.taxable;
    group.cgst += item.taxAmt / 2;
    group.sgst += item.taxAmt / 2;
    group.igst += item.taxAmt;
    group.totalTax += item.taxAmt;
  }
  return [...groups.values()].sort((a, b) => a.rate - b.rate);
}

/** Codes in canonical whole-number form that fit 32 bits sort numerically, ahead of the rest. */
function numericCode(hsn: string): number | null {
  return /^(0|[1-9]\d*)$/.test(hsn) && Number(hsn) < 4294967295 ? Number(hsn) : null;
}

/**
 * One row per HSN code, an item without a code counting under "NA". Numeric codes come first
 * in ascending order, then every other code in the order it was first met.
 */
export function hsnTaxSummary(items: readonly PrintItem[]): HsnSummaryRow[] {
  const rows = new Map<string, HsnSummaryRow>();
  for (const item of items) {
    const hsn = item.hsn || 'NA';
    let row = rows.get(hsn);
    if (!row) {
      const rate = item.taxRate;
      row = { hsn, taxableValue: 0, igstRate: rate, igstAmt: 0, cgstRate: rate / 2, sgstRate: rate / 2, cgstAmt: 0, sgstAmt: 0, totalTax: 0 };
      rows.set(hsn, row);
    }
    row.taxableValue += item.taxable;
    row.igstAmt += item.taxAmt;
    row.cgstAmt += item.taxAmt / 2;
    row.sgstAmt += item.taxAmt / 2;
    row.totalTax += item.taxAmt;
  }
  const all = [...rows.values()];
  const numeric = all.filter((row) => numericCode(row.hsn) !== null);
  numeric.sort((a, b) => Number(a.hsn) - Number(b.hsn));
  return [...numeric, ...all.filter((row) => numericCode(row.hsn) === null)];
}
