// The counter's own figures, taken on the billing page of a terminal whose catalogue was just
// downloaded: scans online with the service behind a relay that delays each way, then, with
// the service held still so that the terminal works offline, a product search from the field
// to the list for each kind of text, a scan to its line on the bill, and the upload of 120
// sales made offline, from the service answering again to all of them on its database.
import { closePrintDialog } from '../../e2e/lib/counter.mjs';
import { bridgeCall, clickButton, fill, waitForText } from '../../e2e/lib/screens.mjs';
import { sqlite } from '../../e2e/lib/sqlite.mjs';

const DATABASE = 'sqlite:tavorin_offline.db';
// The search waits this long after the last key before it asks (the controller's debounce).
const SEARCH_DEBOUNCE_MS = 300;
const ONLINE_SCANS = 20;
export const RELAY_DELAY_MS = 75;
const SCANS = 50;
export const QUEUED_SALES = 120;
const WAIT = { timeout: 60000 };
const SEARCH_FIELD = 'input[placeholder^="Search by item name"]';

async function select(page, statement, values = []) {
  const answer = await bridgeCall(page, 'sql', 'select', { database: DATABASE, statement, values });
  if (!answer.ok) throw new Error(`bench query failed: ${answer.payload}`);
  return answer.payload;
}

const billLines = (page) => page.evaluate(() => document.querySelectorAll('input[data-key-target^="quantity-"]').length);

/**
 * Starts a timer inside the page for a scan (the Enter that ends it, to one more line on the bill
 * than `value`) or a search (the input that makes the field hold `value`, to its suggestions
 * showing); it stops at the first frame after. Await `timerResult` for it.
 */
function startTimer(page, kind, value) {
  return page.evaluate((timerKind, expected, fieldSelector) => {
    const scan = timerKind === 'scan';
    const starts = (event) => (scan ? event.key === 'Enter' : event.target.value === expected);
    const done = () => (scan
      ? document.querySelectorAll('input[data-key-target^="quantity-"]').length > expected
      : document.querySelector(fieldSelector).value === expected && !!document.querySelector('[role="listbox"] [role="option"]'));
    const stop = new AbortController();
    window.__benchTimer = new Promise((resolve) => {
      let started = null;
      window.addEventListener(scan ? 'keydown' : 'input', (event) => {
        if (starts(event)) started = performance.now();
      }, { capture: true, signal: stop.signal });
      const observer = new MutationObserver(() => {
        if (started === null || !done()) return;
        observer.disconnect();
        stop.abort();
        requestAnimationFrame(() => resolve(performance.now() - started));
      });
      observer.observe(document.body, { childList: true, subtree: true, characterData: true });
      // What never shows is no figure (NaN fails its row), and the run goes on.
      setTimeout(() => {
        observer.disconnect();
        stop.abort();
        resolve(Number.NaN);
      }, 15000);
    });
  }, kind, value, SEARCH_FIELD);
}

const timerResult = (page) => page.evaluate(() => window.__benchTimer);

/** Milliseconds from a barcode's Enter to its line on the bill, timed inside the page. */
async function scanToLine(page, barcode) {
  const before = await billLines(page);
  await fill(page, '#BarCode', barcode);
  await startTimer(page, 'scan', before);
  await page.keyboard.press('Enter');
  return timerResult(page);
}


async function clearSearch(page) {
  const field = await page.waitForSelector(SEARCH_FIELD, WAIT);
  await field.click({ clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.waitForFunction(() => !document.querySelector('[role="listbox"] [role="option"]'), WAIT);
}

/**
 * Milliseconds from the last character typed into the item search to the list showing its
 * suggestions, less the debounce the controller waits before it searches.
 */
async function searchToList(page, text) {
  await clearSearch(page);
  await startTimer(page, 'search', text);
  await page.keyboard.sendCharacter(text);
  return (await timerResult(page)) - SEARCH_DEBOUNCE_MS;
}

/** Makes one sale of one item offline, through SAVE & PRINT and the print dialog. */
async function sellOffline(page, barcode) {
  await fill(page, '#BarCode', barcode);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelectorAll('input[data-key-target^="quantity-"]').length === 1, WAIT);
  await clickButton(page, 'SAVE & PRINT (F10)');
  await closePrintDialog(page);
  await page.waitForFunction(() => document.querySelectorAll('input[data-key-target^="quantity-"]').length === 0, WAIT);
}

async function queueCounts(page) {
  const [row] = await select(page, `SELECT COUNT(*) FILTER (WHERE status = 'pending') AS pending,
    COUNT(*) FILTER (WHERE status = 'failed') AS failed FROM sync_queue`);
  return { pending: Number(row?.pending ?? 0), failed: Number(row?.failed ?? 0) };
}

/** Final sales the service's database holds. */
const finalSales = (service) => Number(sqlite(service.databaseFile, "SELECT COUNT(*) AS n FROM sales WHERE status = 'final'")[0].n);

/**
 * Answers { onlineScans, searches: { kind: [ms] }, scans, memoryMb, uploadSeconds }: milliseconds
 * per scan with the service behind the relay, per search of each kind's texts and per scan
 * offline; the memory `memoryMb()` read after the offline scans and searches; the seconds from
 * the service answering again to the 120 sales made offline all on its database.
 */
export async function counterFigures(page, service, relay, textsByKind, memoryMb) {
  const wanted = ONLINE_SCANS + SCANS + QUEUED_SALES - 1;
  const barcodes = (await select(page, `SELECT barcode FROM products WHERE barcode <> '' AND stock > 10
    ORDER BY rowid LIMIT ${wanted}`)).map((row) => row.barcode);
  if (barcodes.length < wanted) throw new Error('the cached catalogue has too few products with stock');
  const take = (count) => barcodes.splice(0, count);

  // Online, just after the download: the catalogue is fresh, so a scan need not wait for the relay.
  relay.delayEachWay(RELAY_DELAY_MS);
  const onlineScans = [];
  try {
    for (const barcode of take(ONLINE_SCANS)) onlineScans.push(await scanToLine(page, barcode));
  } finally {
    relay.delayEachWay(0);
  }

  const salesBefore = finalSales(service);
  service.pause();
  try {
    await waitForText(page, 'Offline', 60000);
    const searches = {};
    for (const [kind, texts] of Object.entries(textsByKind)) {
      searches[kind] = [];
      for (const text of texts) searches[kind].push(await searchToList(page, text));
    }
    await clearSearch(page);

    const scans = [];
    for (const barcode of take(SCANS)) scans.push(await scanToLine(page, barcode));
    const memory = memoryMb();
    // The scanned bill is the first sale; the others hold one item each.
    await clickButton(page, 'SAVE & PRINT (F10)');
    await closePrintDialog(page);
    await page.waitForFunction(() => document.querySelectorAll('input[data-key-target^="quantity-"]').length === 0, WAIT);
    for (const barcode of take(QUEUED_SALES - 1)) await sellOffline(page, barcode);
    const queued = (await queueCounts(page)).pending;
    if (queued !== QUEUED_SALES) throw new Error(`${queued} entries waited in the queue, not ${QUEUED_SALES} sales`);
    // The terminal uploads by itself once the service answers; Upload is pressed too, as a cashier would.
    const started = performance.now();
    service.resume();
    await waitForText(page, 'Online', 60000);
    await clickButton(page, 'Upload');
    for (;;) {
      const { failed } = await queueCounts(page);
      if (failed) throw new Error(`${failed} queued sales failed to upload`);
      if (finalSales(service) - salesBefore >= QUEUED_SALES) break;
      if (performance.now() - started > 600000) throw new Error('the upload took more than ten minutes');
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return { onlineScans, searches, scans, memoryMb: memory, uploadSeconds: (performance.now() - started) / 1000 };
  } finally {
    service.resume();
  }
}
