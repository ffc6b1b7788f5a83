// The counter's keys: one key for each action of the billing screens, the text the legend and
// the buttons show for it, and which action a key press asks for. Pure: no React, no DOM.
//
// Every key here is free in the web view and on a Windows desktop: no reload (F5, Ctrl+R), full
// screen (F11), developer tools (F12), window or tab keys (Alt+F4, Ctrl+W/T/N), the web view's
// print (Ctrl+P), the context menu (Shift+F10) or a bare Alt. Ctrl with an F key moves or sizes
// only the child windows of a multi-document program on Windows, which the terminal is not.

export type KeyAction =
  | 'showKeys' | 'focusBarcode' | 'itemSearch' | 'customerName' | 'mobileNumber' | 'paymentAmount' | 'addPaymentMode'
  | 'invoiceType' | 'saveAndPrint' | 'saveDraft' | 'draftsList' | 'newBill' | 'previousLine' | 'nextLine'
  | 'quantityUp' | 'quantityDown' | 'editQuantity' | 'removeLine' | 'reprint' | 'returnExchange' | 'openDrawer' | 'cashInOut'
  | 'xReport' | 'zReport'
  | 'printFromDialog'
  | 'closeDialog';

export interface KeyChord {
  /** `KeyboardEvent.key`; letters in lower case. */
  key: string;
  ctrl?: boolean;
  alt?: boolean;
  shift?: boolean;
}

export interface KeyBinding {
  action: KeyAction;
  chord: KeyChord;
  /** What the legend says the key does. */
  label: string;
}

/** In the order the legend lists them. */
export const KEY_MAP: readonly KeyBinding[] = [
  { action: 'showKeys', chord: { key: 'F1' }, label: 'Show these keys' },
  { action: 'focusBarcode', chord: { key: 'F2' }, label: 'Barcode field' },
  { action: 'itemSearch', chord: { key: 'F3' }, label: 'Item search' },
  { action: 'customerName', chord: { key: 'F4' }, label: 'Customer name' },
  { action: 'mobileNumber', chord: { key: 'F6' }, label: 'Mobile number' },
  { action: 'paymentAmount', chord: { key: 'F7' }, label: 'Cash amount' },
  { action: 'addPaymentMode', chord: { key: 'F8' }, label: 'Add payment mode' },
  { action: 'invoiceType', chord: { key: 'F9' }, label: 'Invoice type: retail / tax (then GSTIN)' },
  { action: 'saveAndPrint', chord: { key: 'F10' }, label: 'Save & print' },
  { action: 'saveDraft', chord: { key: 's', ctrl: true }, label: 'Save as draft' },
  { action: 'draftsList', chord: { key: 'd', ctrl: true }, label: 'Drafts list' },
  { action: 'newBill', chord: { key: 'b', ctrl: true }, label: 'New bill' },
  { action: 'previousLine', chord: { key: 'ArrowUp', ctrl: true }, label: 'Select the line above' },
  { action: 'nextLine', chord: { key: 'ArrowDown', ctrl: true }, label: 'Select the line below' },
  { action: 'quantityUp', chord: { key: 'ArrowUp', alt: true }, label: 'Quantity of the selected line +1' },
  { action: 'quantityDown', chord: { key: 'ArrowDown', alt: true }, label: 'Quantity of the selected line −1' },
  { action: 'editQuantity', chord: { key: 'q', ctrl: true }, label: 'Type the quantity of the selected line' },
  { action: 'removeLine', chord: { key: 'Delete', ctrl: true }, label: 'Remove the selected line' },
  { action: 'reprint', chord: { key: 'l', ctrl: true }, label: 'Reprint the last bill or a saved bill (DUPLICATE)' },
  { action: 'returnExchange', chord: { key: 'e', ctrl: true }, label: 'Return / exchange' },
  { action: 'openDrawer', chord: { key: 'k', ctrl: true }, label: 'Open the cash drawer without a sale (logged)' },
  { action: 'cashInOut', chord: { key: 'F7', ctrl: true }, label: 'Cash in / out of the drawer' },
  { action: 'xReport', chord: { key: 'F8', ctrl: true }, label: 'X report: the shift so far' },
  { action: 'zReport', chord: { key: 'F9', ctrl: true }, label: 'Z report: count the drawer and close the shift' },
  { action: 'printFromDialog', chord: { key: 'Enter', ctrl: true }, label: 'Print (in the print dialog)' },
  { action: 'closeDialog', chord: { key: 'Escape' }, label: 'Close the open dialog (the bill stays)' },
];

const KEY_NAMES: Record<string, string> = {
  ArrowUp: '↑', ArrowDown: '↓', Delete: 'Del', Escape: 'Esc',
};

/** How a key is written for the cashier: "F10", "Ctrl+S", "Alt+↑". */
export function chordText(chord: KeyChord): string {
  const name = KEY_NAMES[chord.key] ?? (chord.key.length === 1 ? chord.key.toUpperCase() : chord.key);
  return [chord.ctrl && 'Ctrl', chord.alt && 'Alt', chord.shift && 'Shift', name].filter(Boolean).join('+');
}

export function bindingOf(action: KeyAction): KeyBinding {
  const binding = KEY_MAP.find((entry) => entry.action === action);
  if (!binding) throw new Error(`No key for ${action}`);
  return binding;
}

/** The key of an action as the cashier reads it. */
export function keyText(action: KeyAction): string {
  return chordText(bindingOf(action).chord);
}

/** A button's text with its key: "SAVE & PRINT (F10)". */
export function withKeyHint(label: string, action: KeyAction): string {
  return `${label} (${keyText(action)})`;
}

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey?: boolean;
}

function matches(chord: KeyChord, press: KeyPress): boolean {
  const key = press.key.length === 1 ? press.key.toLowerCase() : press.key;
  return key === chord.key && press.ctrlKey === Boolean(chord.ctrl) && press.altKey === Boolean(chord.alt)
    && press.shiftKey === Boolean(chord.shift) && !press.metaKey;
}

/** The action a key press asks for, or null when the key is not the counter's. */
export function actionFor(press: KeyPress): KeyAction | null {
  return KEY_MAP.find((binding) => matches(binding.chord, press))?.action ?? null;
}

/** Keys that the web view or Windows keeps for itself; none of them may serve an action. */
export const RESERVED_CHORDS: readonly KeyChord[] = [
  { key: 'F5' }, { key: 'r', ctrl: true }, { key: 'F5', ctrl: true }, { key: 'F11' }, { key: 'F12' }, { key: 'F4', alt: true },
  { key: 'w', ctrl: true }, { key: 't', ctrl: true }, { key: 'n', ctrl: true }, { key: 'p', ctrl: true },
  { key: 'F10', shift: true }, { key: 'Alt' }, { key: 'ArrowLeft', alt: true }, { key: 'ArrowRight', alt: true },
  { key: 'Tab', alt: true }, { key: 'Escape', ctrl: true }, { key: 'F4', ctrl: true },
];
