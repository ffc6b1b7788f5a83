// The net amount in words, Indian numbering (thousand, lakh, crore), English words in title
// case, no hyphens, commas, "and" between hundreds and tens, or closing "Only".
import { readNumber } from '../money/readNumber';
import { roundedDecimal } from '../money/decimalRounding';

const UNITS = [
  '', 'One', 'Two', 'Three', 'Four', 'Five', 'Six', 'Seven', 'Eight', 'Nine', 'Ten',
  'Eleven', 'Twelve', 'Thirteen', 'Fourteen', 'Fifteen', 'Sixteen', 'Seventeen', 'Eighteen', 'Nineteen',
];
const TENS = ['', '', 'Twenty', 'Thirty', 'Forty', 'Fifty', 'Sixty', 'Seventy', 'Eighty', 'Ninety'];

const INDIAN_PLACES: readonly [divisor: number, modulus: number, word: string][] = [
  [10_000_000, Infinity, ' Crore'],
  [100_000, 10_000_000, ' Lakh'],
  [1_000, 100_000, ' Thousand'],
  [1, 1_000, ''],
];

/** Words of a whole number; 0 gives the empty text. The crore part may itself run past 99. */
export function wholeNumberWords(n: number): string {
  if (n === 0) return '';
  if (n < 20) return UNITS[n];
  if (n < 100) return [TENS[Math.floor(n / 10)], UNITS[n % 10]].filter(Boolean).join(' ');
  if (n < 1000) return [`${UNITS[Math.floor(n / 100)]} Hundred`, wholeNumberWords(n % 100)].filter(Boolean).join(' ');
  return INDIAN_PLACES.map(([divisor, modulus, word]) => [Math.floor((n % modulus) / divisor), word] as const)
    .filter(([part]) => part > 0)
    .map(([part, word]) => wholeNumberWords(part) + word)
    .join(' ');
}

/**
 * The sign is dropped: a refund is written like a payment. Paise come from the amount rounded
 * to two decimals, as the money text shows it, so 10.999 reads "Eleven Rupees" and never
 * "Ten Rupees and One Hundred Paise".
 */
export function amountInWords(amount: unknown): string {
  const number = readNumber(amount);
  const magnitude = Number.isFinite(number) ? Math.abs(number) : 0;
  const { whole, fraction } = roundedDecimal(magnitude, 2);
  const rupees = Number(whole);
  const paise = Number(fraction);
  const rupeesText = rupees === 0 ? 'Zero Rupees' : `${wholeNumberWords(rupees)} Rupees`;
  return paise > 0 ? `${rupeesText} and ${wholeNumberWords(paise)} Paise` : rupeesText;
}
