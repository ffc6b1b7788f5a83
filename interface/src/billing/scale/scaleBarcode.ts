// Labels printed by a weighing scale for loose goods: an EAN-13 made of the layout's prefix,
// the item's scale code, a five-digit value (a weight or a price) and the check digit. Each
// scale brand has its own layout; the store's settings list the layouts its scales print.
// Pure: texts and records in, a reading or a refusal out.

export type ScaleValueKind = 'weight' | 'price';

export interface ScaleLayout {
  /** The digits every label of the layout starts with, e.g. "21". */
  prefix: string;
  /** How many digits of scale code follow the prefix (4 to 6). */
  itemCodeDigits: number;
  valueKind: ScaleValueKind;
  /** Decimal places of the value: 3 for grams read as kg, 2 for paise read as rupees. */
  decimals: number;
}

export type ScaleReading =
  | { scale: false }
  | { scale: true; refused: string }
  | { scale: true; itemCode: string; valueKind: ScaleValueKind; value: number };

export const EAN13_LENGTH = 13;
const VALUE_DIGITS = 5;

export const SCALE_CHECK_DIGIT_WRONG = 'Scale label not read correctly (check digit does not match): scan it again or key in the item.';
export const SCALE_VALUE_ZERO = 'The scale label shows no weight or price: weigh the item again.';

/** The EAN-13 check digit of the first twelve digits. */
export function ean13CheckDigit(first12: string): number {
  let sum = 0;
  for (let i = 0; i < 12; i += 1) sum += Number(first12[i]) * (i % 2 === 0 ? 1 : 3);
  return (10 - (sum % 10)) % 10;
}

function isWholeIn(value: unknown, low: number, high: number): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value >= low && value <= high;
}

/** The layouts of the organisation's settings that can be read; anything else is left out. */
export function scaleLayoutsOf(settings: unknown): ScaleLayout[] {
  const list = (settings as { scaleLayouts?: unknown } | null)?.scaleLayouts;
  if (!Array.isArray(list)) return [];
  return list.flatMap((entry): ScaleLayout[] => {
    const { prefix, itemCodeDigits, valueKind, decimals } = (entry ?? {}) as Record<string, unknown>;
    if (typeof prefix !== 'string' || !/^\d+$/.test(prefix)) return [];
    if (!isWholeIn(itemCodeDigits, 4, 6) || prefix.length + itemCodeDigits + VALUE_DIGITS + 1 !== EAN13_LENGTH) return [];
    if ((valueKind !== 'weight' && valueKind !== 'price') || !isWholeIn(decimals, 0, 3)) return [];
    return [{ prefix, itemCodeDigits, valueKind, decimals }];
  });
}

/** Rounded to the layout's decimals, so that 1234 g is 1.234 kg exactly as printed. */
function scaledValue(digits: string, decimals: number): number {
  return Number((Number(digits) / 10 ** decimals).toFixed(decimals));
}

/**
 * What a scanned text says when it is a scale label of one of the layouts. A text that is not
 * thirteen digits or starts with no layout's prefix is an ordinary barcode. A label with a
 * wrong check digit was misread, and its value cannot be trusted: it is refused.
 */
export function readScaleBarcode(scanned: string, layouts: readonly ScaleLayout[]): ScaleReading {
  const code = scanned.trim();
  if (code.length !== EAN13_LENGTH || !/^\d+$/.test(code)) return { scale: false };
  // The longest prefix wins, so "2" and "21" can both be listed.
  const layout = [...layouts].sort((a, b) => b.prefix.length - a.prefix.length).find((candidate) => code.startsWith(candidate.prefix));
  if (!layout) return { scale: false };
  if (ean13CheckDigit(code.slice(0, 12)) !== Number(code[12])) return { scale: true, refused: SCALE_CHECK_DIGIT_WRONG };
  const codeEnd = layout.prefix.length + layout.itemCodeDigits;
  const value = scaledValue(code.slice(codeEnd, codeEnd + VALUE_DIGITS), layout.decimals);
  if (value <= 0) return { scale: true, refused: SCALE_VALUE_ZERO };
  return { scale: true, itemCode: code.slice(layout.prefix.length, codeEnd), valueKind: layout.valueKind, value };
}

export const scaleItemUnknown = (itemCode: string) => `No product has scale code ${itemCode}: set it on the product, or bill the item by hand.`;
export const scaleItemWithoutRate = (name: string) => `${name} has no rate, so its quantity cannot be worked out from the label's price.`;

/**
 * The quantity a label bills: its weight in kg, or for a price label the quantity that price
 * buys at the item's rate (not rounded, so that quantity × rate is the label's price).
 */
export function scaleQuantity(reading: { valueKind: ScaleValueKind; value: number }, rate: number): number | null {
  if (reading.valueKind === 'weight') return reading.value;
  return rate > 0 ? reading.value / rate : null;
}
