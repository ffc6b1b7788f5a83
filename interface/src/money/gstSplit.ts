// GST on a bill whose prices include it, as printed documents state it. Each line's tax is
// worked out in whole paise from its printed amount, then split into the heads that the place
// of supply calls for; every sum is a sum of those paise, so the printed heads always add up
// to the printed tax, on every row and in the totals.
import { toPaise } from './decimalRounding';
import { gstinStateCode, gstStateName } from './gstStates';

export interface PlaceOfSupply {
  /** The state code of the supply; empty when neither party's state is known. */
  stateCode: string;
  stateName: string;
  /** Inter-state supplies carry IGST; supplies within the seller's state CGST and SGST. */
  interState: boolean;
}

/**
 * The buyer's state decides: the state of the buyer's GSTIN, or for a buyer without one the
 * store's own state. A seller whose state is not known cannot be shown to sell across a state
 * border, so its supplies stay within the state.
 */
export function placeOfSupply(sellerGstin: unknown, buyerGstin: unknown): PlaceOfSupply {
  const sellerState = gstinStateCode(sellerGstin);
  const stateCode = gstinStateCode(buyerGstin) || sellerState;
  return { stateCode, stateName: gstStateName(stateCode), interState: sellerState !== '' && stateCode !== sellerState };
}

/** n / d for whole numbers, to the nearest whole number, a half going away from zero. */
export function dividedRounded(n: bigint, d: bigint): number {
  const negative = n < 0n;
  const magnitude = negative ? -n : n;
  let quotient = magnitude / d;
  if ((magnitude % d) * 2n >= d) quotient += 1n;
  return Number(negative ? -quotient : quotient);
}

/** The GST contained in a GST-inclusive amount of whole paise, to the nearest paisa. */
export function includedTaxPaise(amountPaise: number, taxRate: number): number {
  // The rate in hundredths of a percent keeps rates such as 0.25 % or 12.5 % exact.
  const rate = BigInt(toPaise(taxRate));
  if (rate <= 0n) return 0;
  return dividedRounded(BigInt(amountPaise) * rate, 10000n + rate);
}

/** Tax heads in paise: CGST and SGST, or IGST; the heads not charged are 0. */
export interface TaxHeads {
  cgst: number;
  sgst: number;
  igst: number;
}

/** Halves that cannot be equal differ by a paisa, CGST taking the odd one. */
export function splitTax(taxPaise: number, interState: boolean): TaxHeads {
  if (interState) return { cgst: 0, sgst: 0, igst: taxPaise };
  const cgst = dividedRounded(BigInt(taxPaise), 2n);
  return { cgst, sgst: taxPaise - cgst, igst: 0 };
}

export interface GstLine {
  /** GST-inclusive amount in rupees, as printed (rounded to the paisa here). */
  amount: number;
  taxRate: number;
  hsn: string;
}

/** One line or a sum of lines, all in paise: taxable + tax = amount, cgst + sgst + igst = tax. */
export interface GstFigures extends TaxHeads {
  amount: number;
  taxable: number;
  tax: number;
}

export interface GstRow extends GstFigures {
  taxRate: number;
  hsn: string;
}

export interface GstBreakup {
  lines: GstFigures[];
  /** One row per rate, in the order first met. */
  byRate: GstRow[];
  /** One row per HSN code and rate, in the order first met. */
  byHsnAndRate: GstRow[];
  total: GstFigures;
}

export function lineGst(line: GstLine, interState: boolean): GstFigures {
  const amount = toPaise(line.amount);
  const tax = includedTaxPaise(amount, line.taxRate);
  return { amount, taxable: amount - tax, tax, ...splitTax(tax, interState) };
}

const nothing = (): GstFigures => ({ amount: 0, taxable: 0, tax: 0, cgst: 0, sgst: 0, igst: 0 });

function addInto(sum: GstFigures, figures: GstFigures): void {
  for (const field of ['amount', 'taxable', 'tax', 'cgst', 'sgst', 'igst'] as const) sum[field] += figures[field];
}

function rowsBy(lines: readonly GstLine[], figures: readonly GstFigures[], key: (line: GstLine) => string, withHsn: boolean): GstRow[] {
  const rows = new Map<string, GstRow>();
  lines.forEach((line, index) => {
    const name = key(line);
    let row = rows.get(name);
    if (!row) {
      row = { ...nothing(), taxRate: line.taxRate, hsn: withHsn ? line.hsn : '' };
      rows.set(name, row);
    }
    addInto(row, figures[index]);
  });
  return [...rows.values()];
}

export function gstBreakup(lines: readonly GstLine[], interState: boolean): GstBreakup {
  return breakupOfFigures(lines, lines.map((line) => lineGst(line, interState)));
}

/** The rows and total of lines whose figures are settled already (a credit note's shares). */
export function breakupOfFigures(lines: readonly GstLine[], figures: readonly GstFigures[]): GstBreakup {
  const total = nothing();
  for (const line of figures) addInto(total, line);
  return {
    lines: [...figures],
    byRate: rowsBy(lines, figures, (line) => String(line.taxRate), false),
    byHsnAndRate: rowsBy(lines, figures, (line) => `${line.hsn}\u0000${line.taxRate}`, true),
    total,
  };
}

/** Paise as rupees: exact to the paisa, so a print shows them as they are. */
export function rupeesOf(paise: number): number {
  return paise / 100;
}
