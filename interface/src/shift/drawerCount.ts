// The cash counted in the drawer, note by note and coin by coin, against what should be there.
// The pieces are those in everyday use in India: notes of 2000 (withdrawn from circulation but
// still legal tender, so a drawer may hold one), 500, 200, 100, 50, 20 and 10; coins of 20, 10,
// 5, 2 and 1. Notes and coins of 20 and 10 are counted apart, as a cashier stacks them apart.

export interface Denomination {
  /** Stable name of the piece, used as the key of a count. */
  key: string;
  /** Face value in paise. */
  value: number;
  kind: 'note' | 'coin';
}

function piece(rupees: number, kind: Denomination['kind']): Denomination {
  return { key: `${kind}${rupees}`, value: rupees * 100, kind };
}

export const denominations: readonly Denomination[] = [
  ...[2000, 500, 200, 100, 50, 20, 10].map((rupees) => piece(rupees, 'note')),
  ...[20, 10, 5, 2, 1].map((rupees) => piece(rupees, 'coin')),
];

/** How many of each piece, by its key; a piece left out counts as none. */
export type DrawerCount = Partial<Record<string, number>>;

export interface DrawerTally {
  counted: number;
  expected: number;
  /** Counted less expected: below 0 the drawer is short, above 0 it is over. */
  difference: number;
}

/** A count must be whole pieces, none below zero, and name only the pieces above. */
export function countProblem(count: DrawerCount): string {
  const known = new Set(denominations.map((denomination) => denomination.key));
  for (const [key, pieces] of Object.entries(count)) {
    if (!known.has(key)) return `Unknown note or coin "${key}".`;
    if (pieces === undefined) continue;
    if (!Number.isInteger(pieces) || pieces < 0) return 'Count whole notes and coins, none below zero.';
  }
  return '';
}

export function countedCash(count: DrawerCount): number {
  return denominations.reduce((sum, denomination) => sum + denomination.value * (count[denomination.key] ?? 0), 0);
}

export function drawerTally(expected: number, count: DrawerCount): DrawerTally {
  const counted = countedCash(count);
  return { counted, expected, difference: counted - expected };
}
