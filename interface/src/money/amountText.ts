/**
 * Plain amount text: two decimals, no grouping, rounded on the exact value the double holds
 * with an exact tie going away from zero (1.005 is stored just below 1.005 and gives "1.00").
 * A value that rounds to zero is written "0.00", never "-0.00".
 */
export function amountText(value: number): string {
  // toFixed rounds on the exact binary value, ties away from zero, but turns to exponent
  // notation from 1e21 on, where every double is a whole number anyway.
  const text = Math.abs(value) < 1e21 || !Number.isFinite(value) ? value.toFixed(2) : `${BigInt(value)}.00`;
  return text === '-0.00' ? '0.00' : text;
}

/** The last three digits of a whole number together, then every two before them (12,34,567). */
export function groupIndian(whole: string): string {
  if (whole.length <= 3) return whole;
  return `${whole.slice(0, -3).replace(/\B(?=(\d{2})+$)/g, ',')},${whole.slice(-3)}`;
}

/** The amount text of the screens with Indian grouping: 1,55,700.00, -12,500.50. */
export function groupedAmountText(value: number): string {
  const text = amountText(value);
  const match = /^(-?)(\d+)(\.\d+)$/.exec(text);
  return match ? `${match[1]}${groupIndian(match[2])}${match[3]}` : text;
}
