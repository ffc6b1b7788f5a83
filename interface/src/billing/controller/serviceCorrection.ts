// A line billed from the cached catalogue, set right by the service's answer for the same
// barcode: the service's name, prices and tax win over the cache's copy, but a value the
// cashier typed on the line meanwhile stays, and the quantity is never touched.
import type { CartLine } from '../../money/cartLine';
import { amountText } from '../../money/amountText';
import { readNumber } from '../../money/readNumber';

const CORRECTED_PRICES = ['rate', 'mrp', 'taxRate'] as const;
type CorrectedField = 'name' | (typeof CORRECTED_PRICES)[number];

/** The fields whose service value differs from what the cache billed: [field, cache's, service's]. */
export type ServiceChanges = { field: CorrectedField; cached: string | number; served: string | number }[];

export function serviceChanges(cached: CartLine, served: CartLine): ServiceChanges {
  const changes: ServiceChanges = [];
  if (served.name !== cached.name) changes.push({ field: 'name', cached: cached.name, served: served.name });
  for (const field of CORRECTED_PRICES) {
    const [was, is] = [readNumber(cached[field]), readNumber(served[field])];
    if (was !== is) changes.push({ field, cached: was, served: is });
  }
  return changes;
}

function sameValue(field: CorrectedField, line: CartLine, value: string | number): boolean {
  return field === 'name' ? line.name === value : readNumber(line[field]) === value;
}

/**
 * The lines of the variant with each change applied where the line still shows the cache's
 * value. The same list when no line took a change (the line was removed, or every changed
 * value was retyped by the cashier).
 */
export function withServiceChanges(lines: CartLine[], variantId: string, changes: ServiceChanges): CartLine[] {
  let changed = false;
  const next = lines.map((line) => {
    if (line.variantId !== variantId) return line;
    const taken = changes.filter((change) => sameValue(change.field, line, change.cached));
    if (taken.length === 0) return line;
    changed = true;
    return taken.reduce((corrected, change) => ({ ...corrected, [change.field]: change.served }), line);
  });
  return changed ? next : lines;
}

const FIELD_NAMES: Record<CorrectedField, string> = { name: 'name', rate: 'rate', mrp: 'MRP', taxRate: 'GST' };

function valueText(field: CorrectedField, value: string | number): string {
  if (field === 'name') return `"${value}"`;
  return field === 'taxRate' ? `${value}%` : `₹${amountText(Number(value))}`;
}

/** The cashier's short note: what the service changed on the line. */
export function correctionNote(itemName: string, changes: ServiceChanges): string {
  const parts = changes.map(({ field, cached, served }) => `${FIELD_NAMES[field]} ${valueText(field, served)} (was ${valueText(field, cached)})`);
  return `Updated from the service: ${itemName}, ${parts.join(', ')}`;
}
