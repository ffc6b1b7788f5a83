// "Present" as saved records are read here: a field that is absent, null, empty text or 0 gives
// way to the next candidate of its list.

export type Fields = Record<string, unknown>;

/** A key/value object, else an empty one: lists and plain values have no fields to read. */
export function objectOf(value: unknown): Fields {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Fields) : {};
}

export function isPresent(value: unknown): boolean {
  return value !== undefined && value !== null && value !== '' && value !== 0;
}

/** The first present value that is text or a number, as text. */
export function firstText(candidates: unknown[], fallback: string): string {
  const found = candidates.find((value) => isPresent(value) && (typeof value === 'string' || typeof value === 'number'));
  return found === undefined ? fallback : String(found);
}

/** The first present value that reads as a number; text that reads as none is not present. */
export function firstNumber(candidates: unknown[], fallback: number): number {
  for (const value of candidates) {
    const number = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
    if (Number.isFinite(number) && number !== 0) return number;
  }
  return fallback;
}
