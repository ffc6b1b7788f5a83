// The GST of a print, summed per rate and per HSN code and rate. The paise come from the
// money module's split, so CGST and SGST (or IGST) add up to the tax printed beside them.
import { breakupOfFigures, lineGst, rupeesOf, type GstFigures, type GstRow } from '../money/gstSplit';
import type { PrintItem } from './printItem';

export interface TaxHeadsInRupees {
  /** Charged within the seller's state; 0 on an inter-state supply. */
  cgst: number;
  sgst: number;
  /** Charged across a state border; 0 within the state. */
  igst: number;
  totalTax: number;
}

export interface TaxRateGroup extends TaxHeadsInRupees {
  rate: number;
  taxable: number;
}

export interface HsnSummaryRow {
  hsn: string;
  taxRate: number;
  taxableValue: number;
  cgstRate: number;
  sgstRate: number;
  igstRate: number;
  cgstAmt: number;
  sgstAmt: number;
  igstAmt: number;
  totalTax: number;
}

export interface TaxSummary {
  taxGroups: TaxRateGroup[];
  hsnTaxSummary: HsnSummaryRow[];
  total: TaxHeadsInRupees & { taxable: number };
}

function inRupees(figures: GstFigures): TaxHeadsInRupees & { taxable: number } {
  return {
    taxable: rupeesOf(figures.taxable),
    cgst: rupeesOf(figures.cgst),
    sgst: rupeesOf(figures.sgst),
    igst: rupeesOf(figures.igst),
    totalTax: rupeesOf(figures.tax),
  };
}

/** Codes in canonical whole-number form that fit 32 bits sort numerically, ahead of the rest. */
function numericCode(hsn: string): number | null {
  return /^(0|[1-9]\d*)$/.test(hsn) && Number(hsn) < 4294967295 ? Number(hsn) : null;
}

/**
 * Numeric codes first in ascending order, then every other code in the order it was first
 * met; the rows of one code by ascending rate.
 */
function inSummaryOrder(rows: GstRow[]): GstRow[] {
  const firstMet = new Map<string, number>();
  rows.forEach((row, index) => firstMet.has(row.hsn) || firstMet.set(row.hsn, index));
  const place = (row: GstRow) => {
    const numeric = numericCode(row.hsn);
    return numeric === null ? [1, firstMet.get(row.hsn)!] : [0, numeric];
  };
  return [...rows].sort((a, b) => {
    const [pa, pb] = [place(a), place(b)];
    return pa[0] - pb[0] || pa[1] - pb[1] || a.taxRate - b.taxRate;
  });
}

/**
 * Tax per rate (the rate 0 included, by ascending rate) and per HSN code and rate (an item
 * without a code counting under "NA"), with the bill's totals.
 */
export function taxSummary(items: readonly PrintItem[], interState: boolean): TaxSummary {
  const lines = items.map((item) => ({ amount: item.amount, taxRate: item.taxRate, hsn: item.hsn || 'NA' }));
  // A credit note's lines bring their heads; an invoice's are worked out from their amounts.
  const breakup = breakupOfFigures(lines, items.map((item, index) => item.heads ?? lineGst(lines[index], interState)));
  const taxGroups = breakup.byRate
    .map((row) => ({ rate: row.taxRate, ...inRupees(row) }))
    .sort((a, b) => a.rate - b.rate);
  const hsnTaxSummary = inSummaryOrder(breakup.byHsnAndRate).map((row) => {
    const { taxable, cgst, sgst, igst, totalTax } = inRupees(row);
    return {
      hsn: row.hsn,
      taxRate: row.taxRate,
      taxableValue: taxable,
      cgstRate: row.taxRate / 2,
      sgstRate: row.taxRate / 2,
      igstRate: row.taxRate,
      cgstAmt: cgst,
      sgstAmt: sgst,
      igstAmt: igst,
      totalTax,
    };
  });
  return { taxGroups, hsnTaxSummary, total: inRupees(breakup.total) };
}
