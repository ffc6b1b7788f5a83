// How the discounts of a saved bill come back onto the screen. Older drafts stored no mode,
// so the mode is also inferred from the amounts an offline draft saved with its lines.
import type { DiscountMode } from '../../money/cartLine';
import { readNumber } from '../../money/readNumber';

export interface SavedBillLine {
  discountValue?: unknown;
  discountAmount?: unknown;
  discountRs?: unknown;
  /** A service line's rate and quantity, which a percentage is of. */
  price?: unknown;
  quantity?: unknown;
  moduleData?: Record<string, unknown> | null;
}

/** An offline draft (with its `localCart`) or a bill from the service (with its `items`). */
export interface SavedBill {
  isLocalDraft?: unknown;
  localCart?: SavedBillLine[] | null;
  items?: SavedBillLine[] | null;
  tableDiscountMode?: unknown;
  globalDiscountType?: unknown;
  globalDiscountAmt?: unknown;
  globalDiscountValue?: unknown;
}

export interface ReadBackDiscounts {
  tableDiscountMode: DiscountMode;
  globalDiscountType: DiscountMode;
  globalDiscount: number;
}

export function isOfflineDraft(bill: SavedBill): boolean {
  return Boolean(bill.isLocalDraft) && Array.isArray(bill.localCart);
}

function has<T extends object>(record: T | null | undefined, key: keyof T): boolean {
  return record !== null && record !== undefined && key in record && record[key] !== undefined;
}

function isGiven(value: unknown): boolean {
  return value !== undefined && value !== null && value !== '';
}

function modeOf(candidates: unknown[]): DiscountMode {
  const first = candidates.find(isGiven);
  return first !== undefined && String(first).toLowerCase() === 'percent' ? 'percent' : 'amount';
}

function memoryOf(line: SavedBillLine | undefined, key: string): unknown {
  return line?.moduleData?.[key];
}

function firstLineMemory(lines: SavedBillLine[], key: string): unknown {
  return memoryOf(lines.find((line) => isGiven(memoryOf(line, key))), key);
}

// A line entered in rupees saved a discount equal to its value; a percentage saved a different one.
function enteredAsPercent(line: SavedBillLine): boolean {
  const value = readNumber(line.discountValue);
  const stored = readNumber(isGiven(line.discountAmount) ? line.discountAmount : line.discountRs);
  return value > 0 && stored > 0 && Math.abs(value - stored) > 0.01;
}

// The extra discount value a service bill's lines remember, when the bill itself has none.
function rememberedGlobalDiscount(items: SavedBillLine[]): number {
  for (const line of items) {
    const value = readNumber(memoryOf(line, '_billingGlobalDiscountValue'));
    if (value !== 0) return value;
  }
  return 0;
}

export function readBackDiscounts(bill: SavedBill): ReadBackDiscounts {
  const localCart = bill.localCart ?? [];
  const items = bill.items ?? [];

  const storedMode = modeOf([
    bill.tableDiscountMode,
    firstLineMemory(localCart, '_billingDiscountMode'),
    firstLineMemory(items, '_billingDiscountMode'),
  ]);
  const tableDiscountMode = storedMode === 'percent' || localCart.some(enteredAsPercent) ? 'percent' : 'amount';

  const globalDiscountType = modeOf([
    bill.globalDiscountType,
    memoryOf(localCart[0], '_billingGlobalDiscountType'),
    memoryOf(items[0], '_billingGlobalDiscountType'),
  ]);

  // Without an extra discount in rupees there is nothing to show, whatever value was stored.
  const globalDiscountAmt = readNumber(bill.globalDiscountAmt);
  let globalDiscount = 0;
  if (globalDiscountAmt > 0) {
    if (has(bill, 'globalDiscountValue')) globalDiscount = readNumber(bill.globalDiscountValue);
    else if (!isOfflineDraft(bill)) globalDiscount = rememberedGlobalDiscount(items) || globalDiscountAmt;
    else globalDiscount = globalDiscountAmt;
  }
  return { tableDiscountMode, globalDiscountType, globalDiscount };
}

/**
 * The discount value a saved line comes back with, as typed in the bill's line discount mode
 * (`mode`, as `readBackDiscounts` found it). A final bill keeps the typed value beside the
 * rupees it came to; a line that kept only the rupees gets its percentage of the line gross.
 */
export function readBackLineDiscount(line: SavedBillLine, fromOfflineDraft: boolean, mode: DiscountMode = 'amount'): number {
  if (has(line.moduleData, '_billingDiscountValue')) return readNumber(line.moduleData!._billingDiscountValue);
  if (fromOfflineDraft && has(line, 'discountValue')) return readNumber(line.discountValue);
  if (mode === 'percent') {
    if (isGiven(line.discountValue)) return readNumber(line.discountValue);
    const gross = readNumber(line.price) * readNumber(line.quantity);
    return gross > 0 ? (readNumber(line.discountAmount) * 100) / gross : 0;
  }
  if (has(line, 'discountAmount')) return readNumber(line.discountAmount);
  return 0;
}
