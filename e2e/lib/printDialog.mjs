// The print dialog in the real window, and what it printed read back with poppler's tools.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { clickButton } from './screens.mjs';

const WAIT = { timeout: 20000 };
const MM_PER_POINT = 25.4 / 72;

/** Page size in millimetres and every word with its box in millimetres, from the PDF. */
export function readPdf(file) {
  const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
  const [, width, height] = info.match(/Page size:\s+([\d.]+) x ([\d.]+) pts/);
  const pages = Number(info.match(/Pages:\s+(\d+)/)[1]);
  const html = execFileSync('pdftotext', ['-bbox', file, '-'], { encoding: 'utf8' });
  const words = [...html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)]
    .map(([, x0, y0, x1, y1, text]) => ({ x0: x0 * MM_PER_POINT, y0: y0 * MM_PER_POINT, x1: x1 * MM_PER_POINT, y1: y1 * MM_PER_POINT, text }));
  return { widthMm: width * MM_PER_POINT, heightMm: height * MM_PER_POINT, pages, words };
}

/** The print dialog's drop-down list whose label starts with this text, named as a screen reader names it. */
function listLabelled(page, label, timeout = WAIT.timeout) {
  return page.waitForFunction((l) => [...document.querySelectorAll('[role="dialog"] [role="combobox"]')].find((box) => (box.getAttribute('aria-labelledby') ?? '')
    .split(' ').some((id) => document.getElementById(id)?.textContent.startsWith(l))), { timeout }, label);
}

/** Chooses an option of one of the print dialog's drop-down lists. */
export async function choose(page, label, option) {
  let list;
  try {
    list = await listLabelled(page, label);
  } catch (error) {
    const boxes = await page.evaluate(() => [...document.querySelectorAll('[role="combobox"]')].map((e) => e.outerHTML.slice(0, 300)));
    throw new Error(`no list "${label}": ${JSON.stringify(boxes)} ${error.message}`);
  }
  if ((await list.evaluate((e) => e.textContent)) === option) return;
  await list.asElement().click();
  const item = await page.waitForFunction((o) => [...document.querySelectorAll('[role="option"]')].find((e) => e.textContent === o), WAIT, option);
  await item.asElement().click();
  await page.waitForFunction(() => !document.querySelector('[role="listbox"]'), WAIT);
  await page.waitForFunction((box, o) => box.textContent === o, WAIT, list, option);
}

/**
 * Writes the dialog's page as a PDF through the host and answers the file. Its name carries the
 * store and the bill's number (here always upper-case letters, digits and "-", which the name
 * keeps as they are), the format and the paper; a name already taken gets " (2)" and so on.
 */
export async function savePdf(page, { number, templateId, paperId, duplicate = false }) {
  assert.match(number, /^[A-Z0-9-]+$/);
  const storeId = await page.evaluate(() => localStorage.getItem('active_store_id'));
  const stem = `Store-${storeId} ${number} ${templateId} ${paperId}${duplicate ? ' DUPLICATE' : ''}`;
  await clickButton(page, 'Save PDF');
  const shown = await page.waitForFunction((s) => {
    const text = document.querySelector('[data-testid="saved-pdf"]')?.textContent ?? '';
    const name = text.split('/').pop();
    return (name === `${s}.pdf` || (name.startsWith(`${s} (`) && name.endsWith(').pdf'))) && text;
  }, WAIT, stem);
  return (await shown.jsonValue()).replace(/^Saved as PDF: /, '');
}
