// Telling a barcode scanner's typing from a person's. A scanner types a whole code within about
// 50 ms, its keys a few milliseconds apart, and ends it with Enter; a person's keys come 80 ms or
// more apart even at speed, and two quick ones in a row (a rolled pair) are no code. Pure: each
// key press comes with the time it was made.

/** The longest pause between two keys of one scanned code (the Enter included). */
export const SCANNER_KEY_GAP_MS = 40;
/** The shortest code taken as scanned; fewer quick keys are a person's. */
export const SCANNED_CODE_MIN_LENGTH = 4;

export interface TimedKey {
  key: string;
  /** When the key was pressed, in milliseconds on any steady clock. */
  at: number;
  ctrlKey?: boolean;
  altKey?: boolean;
  metaKey?: boolean;
}

/** The keys typed so far at scanner speed. */
export interface ScanBurst {
  text: string;
  lastAt: number;
}

export interface ScannerStep {
  /** The burst after this key; null when the key ended it or was no part of one. */
  burst: ScanBurst | null;
  /** This key began a new burst (a person's key too, until the next one says otherwise). */
  startsBurst: boolean;
  /** The code, when this key was the Enter that ended one typed at scanner speed. */
  scanned: string | null;
}

const MODIFIERS = new Set(['Shift', 'CapsLock']);

/** Follows one key press: whether it goes on a burst, starts one, or ends a scanned code. */
export function readScannerKey(burst: ScanBurst | null, press: TimedKey): ScannerStep {
  // A scanner presses Shift for capitals: it neither breaks the code nor adds to it.
  if (MODIFIERS.has(press.key)) return { burst, startsBurst: false, scanned: null };
  // A scanner types plain keys only: a chord (Ctrl+Enter prints in the print dialog) is a person's.
  if (press.ctrlKey || press.altKey || press.metaKey) return { burst: null, startsBurst: false, scanned: null };
  const quick = burst !== null && press.at - burst.lastAt <= SCANNER_KEY_GAP_MS;
  if (press.key === 'Enter') {
    const scanned = quick && burst.text.length >= SCANNED_CODE_MIN_LENGTH ? burst.text : null;
    return { burst: null, startsBurst: false, scanned };
  }
  if (press.key.length !== 1) return { burst: null, startsBurst: false, scanned: null };
  if (quick) return { burst: { text: burst.text + press.key, lastAt: press.at }, startsBurst: false, scanned: null };
  return { burst: { text: press.key, lastAt: press.at }, startsBurst: true, scanned: null };
}

/** Follows a run of key presses; answers the codes scanned in it, in order. */
export function scannedCodes(presses: readonly TimedKey[]): string[] {
  const codes: string[] = [];
  let burst: ScanBurst | null = null;
  for (const press of presses) {
    const step = readScannerKey(burst, press);
    burst = step.burst;
    if (step.scanned !== null) codes.push(step.scanned);
  }
  return codes;
}
