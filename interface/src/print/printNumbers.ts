// Number formats of printed documents. They round the number as it reads in decimal (1.005
// prints 1.01), unlike the screens' amount text, which rounds the binary value the double holds,
// and they group digits the Indian way (12,34,567.89).
import { groupIndian } from '../money/amountText';
import { roundedDecimal, shortestDecimal } from '../money/decimalRounding';
import { readNumber } from '../money/readNumber';

/** A missing, unreadable or infinite value prints as 0. */
function printableNumber(value: unknown): number {
  const number = readNumber(value);
  return Number.isFinite(number) ? number : 0;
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

/** A quantity as printed: at most three decimals, trailing zeros dropped (3.3, 0.125, 2). */
export function quantityText(value: unknown): string {
  const number = printableNumber(value);
  const { whole, fraction } = roundedDecimal(Math.abs(number), 3);
  const kept = fraction.replace(/0+$/, '');
  const text = kept ? `${whole}.${kept}` : whole;
  return number < 0 && text !== '0' ? `-${text}` : text;
}
