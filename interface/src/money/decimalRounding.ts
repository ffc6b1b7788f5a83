// Rounding as a printed figure reads: on the shortest decimal form of the double, a half going
// away from zero (1.005 rounds to 1.01, 2.675 to 2.68), so the paise worked out here are the
// paise a print shows.

/** The shortest decimal text that reads back to the same double, never in exponent notation. */
export function shortestDecimal(magnitude: number): string {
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

/** Rupees as whole paise, rounded as a print rounds them; a missing or infinite value is 0. */
export function toPaise(rupees: number): number {
  if (!Number.isFinite(rupees)) return 0;
  const { whole, fraction } = roundedDecimal(Math.abs(rupees), 2);
  const paise = Number(whole + fraction);
  return rupees < 0 && paise !== 0 ? -paise : paise;
}
