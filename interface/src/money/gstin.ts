// The GST registration number: 2-digit state code, the holder's PAN, an entity character, "Z"
// and a check character over the first fourteen. Typed numbers are read upper-cased with the
// spaces taken out, as they are printed on the buyer's letterhead.
import { gstStateName } from './gstStates';

export const GSTIN_LENGTH = 15;

export const GSTIN_TOO_SHORT = 'GSTIN must have 15 characters.';
export const GSTIN_BAD_STATE = 'GSTIN must start with a valid state code.';
export const GSTIN_BAD_PATTERN = 'GSTIN must be a state code, a PAN, an entity character, Z and a check character.';
export const GSTIN_BAD_CHECK = 'GSTIN check character does not match: please check the number.';

const ALPHABET = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ';
// State code, PAN (five letters, four digits, a letter), entity character, "Z", check character.
const PATTERN = /^\d{2}[A-Z]{5}\d{4}[A-Z][1-9A-Z]Z[0-9A-Z]$/;

/** What the cashier typed, as a GSTIN is written: upper case, no spaces. */
export function normalisedGstin(typed: string): string {
  return typed.replace(/\s+/g, '').toUpperCase();
}

/** The check character of the first fourteen characters (the published mod-36 scheme). */
export function gstinCheckCharacter(first14: string): string {
  let sum = 0;
  for (let i = 0; i < first14.length; i += 1) {
    const product = ALPHABET.indexOf(first14[i]) * (i % 2 === 0 ? 1 : 2);
    sum += Math.floor(product / 36) + (product % 36);
  }
  return ALPHABET[(36 - (sum % 36)) % 36];
}

/** Why the GSTIN is not valid, or null when it is. */
export function gstinProblem(typed: string): string | null {
  const gstin = normalisedGstin(typed);
  if (gstin.length !== GSTIN_LENGTH) return GSTIN_TOO_SHORT;
  if (!/^\d{2}/.test(gstin) || gstStateName(gstin.slice(0, 2)) === '') return GSTIN_BAD_STATE;
  if (!PATTERN.test(gstin)) return GSTIN_BAD_PATTERN;
  if (gstinCheckCharacter(gstin.slice(0, 14)) !== gstin[14]) return GSTIN_BAD_CHECK;
  return null;
}

export function isValidGstin(typed: string): boolean {
  return gstinProblem(typed) === null;
}

/** The name of the state a valid GSTIN is registered in; empty for an invalid one. */
export function gstinStateName(typed: string): string {
  return isValidGstin(typed) ? gstStateName(normalisedGstin(typed).slice(0, 2)) : '';
}
