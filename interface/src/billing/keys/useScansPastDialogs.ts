// A scanner's codes reach the bill while a dialog holds the focus (the print dialog, the drafts
// list, the keys, a menu): the next customer's item is scanned while the last bill prints. Keys
// are watched before anything else sees them; a person's typing goes on to the dialog untouched,
// and what a burst at scanner speed typed into the dialog's fields is taken back once its Enter
// shows it was a scan. Quick-add is left alone: its own barcode field takes the scan.
import { useEffect, useRef } from 'react';
import { readScannerKey, type ScanBurst } from '../../keys/scannerInput';
import { overlayOpen } from './keyTargets';

type TextField = HTMLInputElement | HTMLTextAreaElement;

const NOT_TEXT = new Set(['checkbox', 'radio', 'button', 'submit', 'reset', 'file', 'image', 'range', 'color']);

function textFieldOf(element: Element | null): TextField | null {
  if (element instanceof HTMLTextAreaElement) return element;
  return element instanceof HTMLInputElement && !NOT_TEXT.has(element.type) ? element : null;
}

/** Puts a field's text back as it was, through the same event typing raises, so the screen's state follows. */
function putBack(field: TextField, text: string): void {
  if (field.value === text) return;
  const setValue = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), 'value')?.set;
  setValue?.call(field, text);
  field.dispatchEvent(new Event('input', { bubbles: true }));
}

export function useScansPastDialogs(onScan: (code: string) => void, quickAddOpen: boolean): void {
  const latest = useRef({ onScan, quickAddOpen });
  latest.current = { onScan, quickAddOpen };

  useEffect(() => {
    let burst: ScanBurst | null = null;
    // The fields the burst typed into, with their text from before it, and whether a dialog was open meanwhile.
    let typedInto = new Map<TextField, string>();
    let overDialog = false;
    const onKeyDown = (event: KeyboardEvent) => {
      if (latest.current.quickAddOpen) {
        burst = null;
        return;
      }
      const step = readScannerKey(burst, { key: event.key, at: event.timeStamp, ctrlKey: event.ctrlKey, altKey: event.altKey, metaKey: event.metaKey });
      if (step.startsBurst) {
        typedInto = new Map();
        overDialog = false;
      }
      burst = step.burst;
      if (burst) {
        overDialog ||= overlayOpen();
        const field = textFieldOf(document.activeElement);
        if (field && !typedInto.has(field)) typedInto.set(field, field.value);
      }
      // Without a dialog the barcode field (or the field the cashier chose) takes the scan itself.
      if (step.scanned === null || !(overDialog || overlayOpen())) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      for (const [field, before] of typedInto) putBack(field, before);
      typedInto = new Map();
      latest.current.onScan(step.scanned);
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, []);
}
