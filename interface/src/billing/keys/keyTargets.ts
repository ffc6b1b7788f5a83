// The fields and buttons the counter's keys move focus to. Each is marked with one data
// attribute, so the keys find them on either billing screen without holding references into
// every component.

export const KEY_TARGET_ATTRIBUTE = 'data-key-target';

export type KeyTargetName =
  | 'barcode' | 'itemSearch' | 'customerName' | 'mobileNumber' | 'cashAmount' | 'gstin' | 'drafts'
  | `paymentAmount-${number}` | `quantity-${string}`;

/** Props that mark an element as a key target. */
export function keyTarget(name: KeyTargetName): Record<string, string> {
  return { [KEY_TARGET_ATTRIBUTE]: name };
}

export function findKeyTarget(name: KeyTargetName, root: ParentNode = document): HTMLElement | null {
  return root.querySelector<HTMLElement>(`[${KEY_TARGET_ATTRIBUTE}="${name}"]`);
}

/** Puts focus on the target, its text selected so typing replaces it; false when it is not shown. */
export function focusKeyTarget(name: KeyTargetName): boolean {
  const element = findKeyTarget(name);
  if (!element) return false;
  element.focus();
  if (element instanceof HTMLInputElement && element.type !== 'date') element.select();
  return document.activeElement === element;
}

/**
 * Whether a dialog, menu or drop-down covers the screen; the screen's keys wait while it does
 * (the open one has its own keys, and Escape closes it).
 */
export function overlayOpen(): boolean {
  return document.querySelector('.MuiModal-root:not(.MuiModal-hidden)') !== null;
}

/** Whether a removed overlay was a dialog or menu over the screen, not a field's own drop-down. */
export function isScreenOverlay(node: Node): boolean {
  return node instanceof HTMLElement && node.classList.contains('MuiModal-root') && node.querySelector('[role="listbox"]') === null;
}
