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
