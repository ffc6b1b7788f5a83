// A counter ready to bill: a virtual display, the local billing service with its demo data, and
// the terminal signed in as the demo cashier on a billing screen (the garment one unless told).
import fs from 'node:fs';
import path from 'node:path';
import { startDisplay } from './display.mjs';
import { signIn, useWorkspace, waitForScreen } from './screens.mjs';
import { demoPassword, startService } from './service.mjs';
import { dataDirectory, makeHome, startTerminal } from './terminal.mjs';
import { startHoldingProxy } from './holdingProxy.mjs';

const GARMENT_STORE = { storeName: 'Mehta Fashion House, MG Road', moduleLabel: 'Garments & Apparel' };

export function openGarmentCounter(options) {
  return openCounter(GARMENT_STORE, options);
}

/**
 * A counter of the demo organisation ready to bill in this workspace (store name and module
 * label); with `holding`, the terminal reaches the service through a holding proxy (`proxy`).
 */
export async function openCounter(workspace, { holding = false } = {}) {
  const counter = { display: null, service: null, proxy: null, home: null, terminal: null, offlineFile: null };
  counter.stop = async () => {
    await counter.terminal?.stop();
    await counter.proxy?.stop();
    await counter.service?.stop();
    await counter.display?.stop();
    if (counter.home) fs.rmSync(counter.home, { recursive: true, force: true });
  };
  try {
    counter.display = await startDisplay();
    counter.service = await startService();
    if (holding) counter.proxy = await startHoldingProxy(counter.service.apiBaseUrl);
    counter.home = makeHome();
    counter.offlineFile = path.join(dataDirectory(counter.home), 'tavorin_offline.db');
    const apiBaseUrl = (counter.proxy ?? counter.service).apiBaseUrl;
    counter.terminal = await startTerminal({ display: counter.display, home: counter.home, apiBaseUrl, keyring: true });
    const { page } = counter.terminal;
    await waitForScreen(page, 'Tavorin', '/login');
    await signIn(page, { email: 'cashier@demo.tavorin.test', password: demoPassword });
    await useWorkspace(page, workspace);
    await waitForScreen(page, 'Tavorin', '/billing');
    return counter;
  } catch (error) {
    await counter.stop();
    throw error;
  }
}

/** The lines of the garment bill on screen: [barcode, quantity] in bill order. */
function shownLines(page) {
  return page.evaluate(() => [...document.querySelectorAll('[data-testid="garment-billing-screen"] [data-key-target^="quantity-"]')]
    .map((input) => [input.closest('tr')?.innerText.match(/\S*\d{6,}\S*/)?.[0] ?? null, Number(input.value)]));
}

/**
 * Waits until the garment bill on screen holds exactly these lines, [barcode, quantity] in bill
 * order: a scan still being looked up when a save is pressed belongs to the next bill, so a
 * cashier (and a test) saves once the last scan shows.
 */
export async function waitForBill(page, lines, timeout = 15000) {
  try {
    await page.waitForFunction((expected) => {
      const quantities = [...document.querySelectorAll('[data-testid="garment-billing-screen"] [data-key-target^="quantity-"]')];
      return quantities.length === expected.length && quantities.every((input, at) => input.closest('tr')?.innerText.includes(expected[at][0])
        && Number(input.value) === expected[at][1]);
    }, { timeout }, lines);
  } catch (error) {
    throw new Error(`the bill shows ${JSON.stringify(await shownLines(page))}, not ${JSON.stringify(lines)}: ${error.message}`);
  }
}

/**
 * Closes the print dialog with Done. A click during the dialog's opening transition may go
 * nowhere on a loaded machine: the click goes again until the dialog is gone.
 */
export async function closePrintDialog(page) {
  await page.waitForSelector('[role="dialog"]', { timeout: 30000 });
  const deadline = Date.now() + 30000;
  while (await page.$('.MuiDialog-root')) {
    if (Date.now() > deadline) throw new Error('the print dialog stayed open');
    await page.evaluate(() => [...document.querySelectorAll('.MuiDialog-root button')].find((b) => b.textContent.trim() === 'Done')?.click());
    await page.waitForFunction(() => !document.querySelector('.MuiDialog-root'), { timeout: 2000 }).catch(() => undefined);
  }
}
