// One bill line as every print layout shows it, whatever screen or module entered it. Prices
// include GST, so each printed amount carries its own tax, taken out after the bill's extra
// discount has been spread over the lines.
import { toPaise } from '../money/decimalRounding';
import { includedTaxPaise, rupeesOf, type GstFigures } from '../money/gstSplit';
import { extraDiscountFactor, lineAmountBeforeSpread, type LineBillContext } from '../money/lineSpread';
import { readNumber } from '../money/readNumber';
import { quantityText } from './printNumbers';

export { lineAmountBeforeSpread, type LineBillContext };

/** The fields of a cart line that a print reads; a saved or restored line may lack any of them. */
export interface PrintableLine {
  qty?: unknown;
  rate?: unknown;
  discountValue?: unknown;
  taxRate?: unknown;
  name?: unknown;
  unit?: unknown;
  sku?: unknown;
  hsn?: unknown;
  size?: unknown;
  color?: unknown;
  product?: { hsn?: unknown } | null;
  moduleData?: Record<string, unknown> | null;
  /** On a credit note: what the line credits, in rupees, as its share of the sale's figures. */
  credited?: CreditedFigures | null;
}

export interface CreditedFigures {
  amount?: unknown;
  taxableValue?: unknown;
  taxAmount?: unknown;
  cgst?: unknown;
  sgst?: unknown;
  igst?: unknown;
}

export interface PrintItem {
  sno: number;
  name: string;
  description: string;
  hsn: string;
  /** Signed: negative on a returned line. */
  qty: number;
  unit: string;
  /** Absolute quantity and unit, such as "2 PCS". */
  qtyLabel: string;
  /** Unit price, GST included. */
  rate: number;
  discountAmt: number;
  discountPct: number;
  taxRate: number;
  /** GST contained in `amount`, to the paisa. */
  taxAmt: number;
  /** `amount` to the paisa less `taxAmt`, so the printed parts add up to the printed amount. */
  taxable: number;
  /** After the line's own discount and its share of the extra discount. */
  amount: number;
  isReturn: boolean;
  /** A credit note's line keeps the tax heads of the sale it reverses, in paise. */
  heads?: GstFigures;
}

const PLACEHOLDERS = new Set(['', '-', '--', 'na', 'n/a', 'none', 'null', 'undefined', 'default']);

/** Text of a stored value; numbers count as their text, anything else as empty. */
export function textOf(value: unknown): string {
  if (typeof value === 'string') return value;
  return typeof value === 'number' && Number.isFinite(value) ? String(value) : '';
}

function firstText(...values: unknown[]): string {
  return values.map(textOf).find((text) => text !== '') ?? '';
}

/** Lines entered without a value carry fillers such as "-" or "N/A"; a print leaves them out. */
export function isMeaningful(value: unknown): boolean {
  return !PLACEHOLDERS.has(textOf(value).trim().toLowerCase());
}

export function descriptionParts(line: PrintableLine, garmentContext: boolean): string[] {
  const moduleData = line.moduleData ?? {};
  const candidates = garmentContext
    ? [line.size, line.color]
    : [
        line.unit, line.sku, line.hsn,
        moduleData.pack_size, moduleData.batch_no, moduleData.expiry_date, moduleData.medicine_type,
        moduleData.generic_name, moduleData.composition, moduleData.power,
      ];
  const parts: string[] = [];
  for (const candidate of candidates) {
    const text = textOf(candidate).trim();
    if (isMeaningful(text) && !parts.includes(text)) parts.push(text);
  }
  return parts;
}

export function normaliseLine(line: PrintableLine, index: number, bill: LineBillContext, garmentContext: boolean): PrintItem {
  const moduleData = line.moduleData ?? {};
  const qty = readNumber(line.qty);
  const { gross, discount, amount: amountBeforeSpread } = lineAmountBeforeSpread(line, bill);
  const taxRate = readNumber(line.taxRate);
  const heads = line.credited ? creditedHeads(line.credited) : undefined;
  const amount = heads ? rupeesOf(heads.amount) : amountBeforeSpread * extraDiscountFactor(bill);
  const amountPaise = toPaise(amount);
  const taxPaise = heads ? heads.tax : includedTaxPaise(amountPaise, taxRate);
  const unit = firstText(line.unit, moduleData.unit).trim() || 'PCS';
  return {
    sno: index + 1,
    name: firstText(line.name, moduleData.name) || 'Unnamed Item',
    description: descriptionParts(line, garmentContext).join(' | '),
    hsn: firstText(line.hsn, moduleData.hsn, line.product?.hsn).trim(),
    qty,
    unit,
    qtyLabel: `${quantityText(Math.abs(qty))} ${unit}`,
    rate: readNumber(line.rate),
    discountAmt: discount,
    discountPct: gross !== 0 ? Math.abs((discount / gross) * 100) : 0,
    taxRate,
    taxAmt: rupeesOf(taxPaise),
    taxable: rupeesOf(amountPaise - taxPaise),
    amount,
    isReturn: qty < 0,
    ...(heads ? { heads } : {}),
  };
}

/** A credited line's figures in paise, its taxable value what is left of the amount after the tax. */
function creditedHeads(credited: CreditedFigures): GstFigures {
  const paise = (value: unknown) => toPaise(readNumber(value));
  const amount = paise(credited.amount);
  const tax = paise(credited.taxAmount);
  return { amount, taxable: amount - tax, tax, cgst: paise(credited.cgst), sgst: paise(credited.sgst), igst: paise(credited.igst) };
}
