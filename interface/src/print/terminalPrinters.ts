// The terminal's own printers: one for receipts, one for A4, each picked once and kept on this
// terminal (not in the organisation's settings, which every terminal shares). A print goes
// straight to the printer of its paper; with none picked yet, or when the cashier asks for it,
// the system print dialog picks one, and that choice is kept.
import type { PrinterService, PrintOutcome } from '../platform';
import type { PersistentSettings } from '../session/persistentSettings';
import type { PaperSize } from './templateRegistry';
import { pageMillimetres, printedPage } from './receiptPaper';

import { A4_PRINTER_KEY, PRINT_PREVIEW_KEY, RECEIPT_PRINTER_KEY } from '../session/terminalPrintKeys';

export { A4_PRINTER_KEY, PRINT_PREVIEW_KEY, RECEIPT_PRINTER_KEY };

/** As many copies as the host prints in one job. */
export const MAX_COPIES = 20;

/** The copies typed into the dialog, as a whole number the host takes (1 when unreadable). */
export function clampedCopies(typed: unknown): number {
  const copies = Math.trunc(Number(typed));
  if (!Number.isFinite(copies) || copies < 1) return 1;
  return Math.min(copies, MAX_COPIES);
}

export function printerKeyOf(paper: PaperSize): string {
  return paper === 'A4' ? A4_PRINTER_KEY : RECEIPT_PRINTER_KEY;
}

/**
 * Whether a bill just saved prints on the receipt printer without the print dialog: once a
 * receipt printer is picked, unless the cashier asked to see each bill first. The first print
 * (no printer yet) always shows the dialog.
 */
export function printsWithoutPreview(settings: Pick<PersistentSettings, 'read'>): boolean {
  return settings.read(RECEIPT_PRINTER_KEY) !== '' && !previewBeforePrinting(settings);
}

export function previewBeforePrinting(settings: Pick<PersistentSettings, 'read'>): boolean {
  return settings.read(PRINT_PREVIEW_KEY) === 'on';
}

export function setPreviewBeforePrinting(settings: Pick<PersistentSettings, 'write' | 'remove'>, on: boolean): void {
  if (on) settings.write(PRINT_PREVIEW_KEY, 'on');
  else settings.remove(PRINT_PREVIEW_KEY);
}

export interface TerminalPrint {
  paper: PaperSize;
  /** Height of the receipt as it prints, in CSS pixels; unused on A4. */
  contentHeight: number;
  /** Shows the system dialog even when a printer was picked, and keeps what it picks. */
  chooseAgain?: boolean;
  copies?: number;
}

export async function printOnTerminal(
  printer: PrinterService,
  settings: Pick<PersistentSettings, 'read' | 'write'>,
  { paper, contentHeight, chooseAgain = false, copies }: TerminalPrint,
): Promise<PrintOutcome> {
  const key = printerKeyOf(paper);
  const page = pageMillimetres(paper, contentHeight);
  const chosen = chooseAgain ? '' : settings.read(key);
  const ask = async () => {
    const outcome = await printer.print({ ...page, copies, showDialog: true });
    if (outcome.printed && outcome.printerName) settings.write(key, outcome.printerName);
    return outcome;
  };
  if (!chosen) return ask();
  try {
    return await printer.print({ ...page, copies, printerName: chosen });
  } catch (failure) {
    // A printer removed since it was picked: ask again rather than lose the print.
    const installed = await printer.list().then((list) => list.printers, () => [chosen]);
    if (installed.includes(chosen)) throw failure;
    return ask();
  }
}

/** Writes the page of a print as a PDF copy; answers where it went. */
export async function printToPdf(printer: PrinterService, { paper, contentHeight }: TerminalPrint, pdfFileName: string): Promise<PrintOutcome> {
  return printer.print({ ...pageMillimetres(paper, contentHeight), pdfFileName, pdfMarginMm: parseFloat(printedPage(paper, contentHeight).margin) });
}
