// Notes that the terminal's next print carries, such as a sale saved again under a new number
// after its receipt was printed with the old one. Kept in the offline database, so a restart
// before the next print does not lose them.
import { platform } from '../platform';
import type { Platform } from '../platform';
import { getMetaValue, setMetaValue } from './metaStore';
import { oneAtATime } from './oneAtATime';

const PENDING_NOTES_KEY = 'pending_print_notes';

function linesOf(text: string): string[] {
  return text.split('\n').filter((line) => line !== '');
}

export function addPrintNote(note: string, p: Platform = platform()): Promise<void> {
  return oneAtATime(PENDING_NOTES_KEY, async () => {
    const lines = linesOf(await getMetaValue(PENDING_NOTES_KEY, p));
    await setMetaValue(PENDING_NOTES_KEY, [...lines, note].join('\n'), p);
  });
}

/** The notes waiting for the next print, one a line; empty text when none. */
export function pendingPrintNotes(p: Platform = platform()): Promise<string> {
  return getMetaValue(PENDING_NOTES_KEY, p);
}

/** Forgets the notes a print carried; notes added since stay for the next one. */
export function printNotesPrinted(printed: string, p: Platform = platform()): Promise<void> {
  return oneAtATime(PENDING_NOTES_KEY, async () => {
    const done = new Set(linesOf(printed));
    const left = linesOf(await getMetaValue(PENDING_NOTES_KEY, p)).filter((line) => !done.has(line));
    await setMetaValue(PENDING_NOTES_KEY, left.join('\n'), p);
  });
}

export function resavedSaleNote(printedNumber: string, newNumber: string): string {
  return `Note: bill ${printedNumber} was saved again as ${newNumber}.`;
}
