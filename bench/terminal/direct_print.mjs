// SAVE & PRINT to the receipt at a network receipt printer: the terminal prints each saved bill
// straight to the direct (ESC/POS) printer it has picked, without the dialog; the clock runs
// from the key to the first byte at the printer, the sale's save on the service included.
import { closePrintDialog } from '../../e2e/lib/counter.mjs';
import { addNetworkPrinter, startNetworkPrinter } from '../../e2e/lib/networkPrinter.mjs';
import { clickButton, fill, scan } from '../../e2e/lib/screens.mjs';
import { until } from '../../e2e/lib/until.mjs';

const WAIT = { timeout: 60000 };

/** Milliseconds from SAVE & PRINT (F10) to the receipt's first byte, for each of `samples` bills. */
export async function directPrintTimes(page, barcode, samples = 10) {
  const printer = await startNetworkPrinter();
  try {
    // The first print picks the printer in the dialog; every later one goes straight to it.
    await scan(page, barcode);
    await page.waitForFunction(() => document.querySelectorAll('input[data-key-target^="quantity-"]').length === 1, WAIT);
    await clickButton(page, 'SAVE & PRINT');
    await page.waitForSelector('[role="dialog"]', WAIT);
    await addNetworkPrinter(page, printer.port, { fill, clickButton }, WAIT);
    await closePrintDialog(page);
    const times = [];
    for (let sample = 0; sample < samples; sample += 1) {
      await scan(page, barcode);
      await page.waitForFunction(() => document.querySelectorAll('input[data-key-target^="quantity-"]').length === 1, WAIT);
      const before = printer.jobs.length;
      const pressedAt = Date.now();
      await page.keyboard.press('F10');
      await until('the receipt at the printer', () => printer.jobs.length > before && printer.jobs.at(-1).firstByteAt > 0);
      times.push(printer.jobs.at(-1).firstByteAt - pressedAt);
      await page.waitForFunction(() => document.querySelectorAll('input[data-key-target^="quantity-"]').length === 0, WAIT);
      if (await page.$('[role="dialog"]')) throw new Error('a print dialog opened though the printer was picked');
    }
    return times;
  } finally {
    await printer.close();
  }
}
