/** A field that takes part in a calculation: missing, empty or unreadable counts as 0. */
export function readNumber(value: unknown): number {
  let number = 0;
  if (typeof value === 'number') number = value;
  else if (typeof value === 'string' && value.trim() !== '') number = Number(value);
  return Number.isNaN(number) ? 0 : number;
}

/**
 * What a grid cell stores for typed text: the decimal number the text starts with ("12.5" is
 * 12.5, "7kg" is 7), or 0 when it starts with none.
 */
export function leadingNumber(text: string): number {
  const number = parseFloat(text);
  // parseFloat also reads "Infinity" and overflows "1e999"; neither is an amount.
  return Number.isFinite(number) ? number : 0;
}

/** Text a number cell takes while the cashier types: digits, one point, a leading minus ("", "-" and "2." too). */
export function isNumberInProgress(text: string): boolean {
  return /^-?\d*\.?\d*$/.test(text);
}

/** Whether typed text already names a number, not only its start ("", "-", "." and "-." do not). */
export function namesNumber(text: string): boolean {
  return isNumberInProgress(text) && /\d/.test(text);
}
