// Number formats of printed documents. They round the number as it reads in decimal (1.005
// prints 1.01), unlike the screens' amount text, which rounds the binary value the double holds,
// and they group digits the Indian way (12,34,567.89).
import { groupIndian } from '../money/amountText';
import { readNumber } from '../money/readNumber';

/** A missing, unreadable or infinite value prints as 0. */
function printableNumber(value: unknown): number {
  const number = readNumber(value);
  return Number.isFinite(number) ? number : 0;
}

/** The shortest decimal text that reads back to the same double, never in exponent notation. */
function shortestDecimal(magnitude: number): string {
  const text = String(magnitude);
  const exponent = /^(\d)(?:\.(\d+))?e([+-]\d+)$/.exec(text);
  if (!exponent) return text;
  const digits = exponent[1] + (exponent[2] ?? '');
  const point = 1 + Number(exponent[3]);
  if (point <= 0) return `0.${'0'.repeat(-point)}${digits}`;
  if (point >= digits.length) return digits + '0'.repeat(point - digits.length);
  return `${digits.slice(0, point)}.${digits.slice(point)}`;
}

/**
 * A magnitude rounded to `decimals` places on its shortest decimal form, a half going up:
 * the whole part and exactly `decimals` fraction digits.
 */
export function roundedDecimal(magnitude: number, decimals: number): { whole: string; fraction: string } {
  const [whole, fraction = ''] = shortestDecimal(magnitude).split('.');
  if (fraction.length <= decimals) return { whole, fraction: fraction.padEnd(decimals, '0') };
  let kept = BigInt(whole + fraction.slice(0, decimals));
  if (fraction[decimals] >= '5') kept += 1n;
  const digits = kept.toString().padStart(decimals + 1, '0');
  return { whole: digits.slice(0, digits.length - decimals), fraction: digits.slice(digits.length - decimals) };
}


/** Exactly `decimals` places, half away from zero, Indian grouping (1,00,00,000.00). */
export function numberText(value: unknown, decimals = 2): string {
  const number = printableNumber(value);
  const { whole, fraction } = roundedDecimal(Math.abs(number), decimals);
  const text = decimals > 0 ? `${groupIndian(whole)}.${fraction}` : groupIndian(whole);
  // A value that rounds to nothing prints unsigned, never as "-0.00".
  const roundsToZero = /^0*$/.test(whole + fraction);
  return number < 0 && !roundsToZero ? `-${text}` : text;
}

/** Rupees as every printed document writes them: ₹12,34,567.89, ₹-500.00. */
export function moneyText(value: unknown): string {
  return `₹${numberText(value, 2)}`;
}

/** A quantity or a GST rate as written on a print: shortest decimal form, no grouping (2, 1.5, -1). */
export function plainNumberText(value: unknown): string {
  const number = printableNumber(value);
  const text = shortestDecimal(Math.abs(number));
  return number < 0 ? `-${text}` : text;
}
