// Edits of the cart and of the payment modes. Pure: the lists in, new lists out, in the order
// the cashier sees them (a line keeps its place when edited).
import type { CartLine, PaymentMode, PaymentModeName } from '../../money/cartLine';
import { addedQuantity } from './productLine';
import { leadingNumber, readNumber } from '../../money/readNumber';

export type RandomFraction = () => number;

/** A short random text of letters and digits that tells the lines of one cart apart. */
export function newLineId(random: RandomFraction = Math.random): string {
  return random().toString(36).slice(2, 11) || '0';
}

/** A second addition of a variant raises the quantity of its line instead of adding a line. */
export function addToCart(cart: readonly CartLine[], line: CartLine | null | undefined, lineId: string): CartLine[] {
  if (!line) return [...cart];
  const qty = addedQuantity(line);
  const index = cart.findIndex((existing) => existing.variantId === line.variantId);
  if (index >= 0) {
    return cart.map((existing, at) => (at === index ? { ...existing, qty: readNumber(existing.qty) + qty } : existing));
  }
  return [...cart, { ...line, id: lineId, qty, discountValue: 0 }];
}

export type EditableLineField = 'qty' | 'mrp' | 'rate' | 'discountValue' | 'taxRate';

/** A typed cell stores the number its text starts with. */
export function updateRow(cart: readonly CartLine[], lineId: string, field: EditableLineField, typed: string): CartLine[] {
  return cart.map((line) => (line.id === lineId ? { ...line, [field]: leadingNumber(typed) } : line));
}

export function addPaymentMode(modes: readonly PaymentMode[], now: number): PaymentMode[] {
  return [...modes, { id: now, mode: 'Paytm', amount: '' }];
}

export function removePaymentMode(modes: readonly PaymentMode[], id: number): PaymentMode[] {
  return modes.filter((mode) => mode.id !== id);
}

export function updatePaymentMode(modes: readonly PaymentMode[], id: number, field: 'mode' | 'amount', value: string): PaymentMode[] {
  // A changed payment is a new one: a confirmation was for what was there before.
  return modes.map((mode) => (mode.id === id
    ? { ...mode, [field]: field === 'mode' ? (value as PaymentModeName) : value, ...(mode.confirmed ? { confirmed: false } : {}) }
    : mode));
}

/** The cashier has seen the UPI payment arrive. */
export function confirmPaymentMode(modes: readonly PaymentMode[], id: number): PaymentMode[] {
  return modes.map((mode) => (mode.id === id ? { ...mode, confirmed: true } : mode));
}

/** A UPI payment of some amount that the cashier has not confirmed yet. */
export function isPendingUpi(mode: PaymentMode): boolean {
  return mode.mode === 'UPI' && Number(mode.amount) > 0 && mode.confirmed !== true;
}
