import { describe, expect, it } from 'vitest';
import type { PrinterService, PrintJob } from '../platform';
import { createPersistentSettings } from '../session/persistentSettings';
import { A4_PRINTER_KEY, printOnTerminal, RECEIPT_PRINTER_KEY } from './terminalPrinters';

/**
 * The host's printer as the print sees it: installed printers, the one the system dialog
 * would pick (null: the cashier cancels), and the jobs it took. A real print queue stands
 * behind it in the end-to-end suite.
 */
function printers(installed: string[], dialogPick: string | null) {
  const jobs: PrintJob[] = [];
  const service: PrinterService = {
    list: async () => ({ printers: installed, defaultPrinter: installed[0] ?? '' }),
    print: async (job) => {
      jobs.push(job);
      if (job.showDialog) return dialogPick ? { printed: true, printerName: dialogPick } : { printed: false };
      if (job.printerName && !installed.includes(job.printerName)) throw new Error(`The printer "${job.printerName}" is not installed.`);
      return { printed: true, printerName: job.printerName };
    },
  };
  return { service, jobs };
}

function terminalSettings(stored: Record<string, string> = {}) {
  const area = new Map(Object.entries(stored));
  const settings = createPersistentSettings({
    getItem: (key) => area.get(key) ?? null, setItem: (key, value) => void area.set(key, value), removeItem: (key) => void area.delete(key),
  }, null);
  return { settings, area };
}

describe('printing on the terminal\'s printers', () => {
  it.each([
    ['nothing picked: the dialog asks once and its printer is kept', {}, false, 'Counter Roll',
      [{ pageWidthMm: 80, pageHeightMm: 100, copies: undefined, showDialog: true }], { [RECEIPT_PRINTER_KEY]: 'Counter Roll' }],
    ['a printer picked: straight to it, no dialog', { [RECEIPT_PRINTER_KEY]: 'Counter Roll' }, false, null,
      [{ pageWidthMm: 80, pageHeightMm: 100, copies: undefined, printerName: 'Counter Roll' }], { [RECEIPT_PRINTER_KEY]: 'Counter Roll' }],
    ['the system dialog asked for again replaces the choice', { [RECEIPT_PRINTER_KEY]: 'Counter Roll' }, true, 'Back Office',
      [{ pageWidthMm: 80, pageHeightMm: 100, copies: undefined, showDialog: true }], { [RECEIPT_PRINTER_KEY]: 'Back Office' }],
    ['a dialog closed without printing keeps nothing', {}, false, null,
      [{ pageWidthMm: 80, pageHeightMm: 100, copies: undefined, showDialog: true }], {}],
    ['a picked printer since removed: the dialog asks again', { [RECEIPT_PRINTER_KEY]: 'Old Roll' }, false, 'Counter Roll',
      [{ pageWidthMm: 80, pageHeightMm: 100, copies: undefined, printerName: 'Old Roll' }, { pageWidthMm: 80, pageHeightMm: 100, copies: undefined, showDialog: true }],
      { [RECEIPT_PRINTER_KEY]: 'Counter Roll' }],
  ])('%s', async (_case, stored, chooseAgain, dialogPick, expectedJobs, kept) => {
    const { service, jobs } = printers(['Counter Roll', 'Back Office'], dialogPick);
    const { settings, area } = terminalSettings(stored);
    // 376 CSS pixels are 99.5 mm: with room for the engine's rounding, a page of 100 mm.
    await printOnTerminal(service, settings, { paper: '80mm', contentHeight: 376, chooseAgain });
    expect(jobs).toEqual(expectedJobs);
    expect(Object.fromEntries(area)).toEqual(kept);
  });

  it('keeps one printer for receipts and one for A4, and prints A4 on an A4 page with the copies asked for', async () => {
    const { service, jobs } = printers(['Counter Roll', 'Office A4'], 'Office A4');
    const { settings, area } = terminalSettings({ [RECEIPT_PRINTER_KEY]: 'Counter Roll' });
    await printOnTerminal(service, settings, { paper: 'A4', contentHeight: 0, copies: 2 });
    await printOnTerminal(service, settings, { paper: '58mm', contentHeight: 40 });
    expect(jobs).toEqual([
      { pageWidthMm: 210, pageHeightMm: 297, copies: 2, showDialog: true },
      { pageWidthMm: 58, pageHeightMm: 20, copies: undefined, printerName: 'Counter Roll' },
    ]);
    expect(Object.fromEntries(area)).toEqual({ [RECEIPT_PRINTER_KEY]: 'Counter Roll', [A4_PRINTER_KEY]: 'Office A4' });
  });

  it('a printer that fails while still installed reports the failure', async () => {
    const { service } = printers(['Counter Roll'], 'Counter Roll');
    const failing: PrinterService = { ...service, print: async () => { throw new Error('The printer did not take the document.'); } };
    await expect(printOnTerminal(failing, terminalSettings({ [RECEIPT_PRINTER_KEY]: 'Counter Roll' }).settings, { paper: '80mm', contentHeight: 400 }))
      .rejects.toThrow('The printer did not take the document.');
  });
});
