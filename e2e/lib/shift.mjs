// The billing screen bills only while a shift is open on the terminal: with none open it asks
// for the opening cash in place of the bill. Tests that bill answer it here, as a cashier would.
const WAIT = { timeout: 30000 };

/** The shift state the billing screen shows, once it has read the offline database. */
export async function shiftState(page) {
  const state = await page.waitForFunction(() => {
    const shown = document.querySelector('[data-shift]')?.getAttribute('data-shift');
    return shown && shown !== 'checking' ? shown : null;
  }, WAIT);
  return state.jsonValue();
}

/**
 * Opens the shift with this opening cash (rupees, as typed) when the billing screen asks for
 * it, and waits for the bill; answers whether it asked. Typed at a person's pace: keys at
 * scanner speed ending in Enter are taken as a scan.
 */
export async function openShiftIfAsked(page, openingCash = '2000') {
  if (await shiftState(page) !== 'none') return false;
  const field = '[aria-labelledby="opening-cash-title"] input';
  await page.waitForSelector(field, WAIT);
  await page.focus(field);
  await page.keyboard.type(openingCash, { delay: 120 });
  await page.keyboard.press('Enter');
  try {
    await page.waitForFunction(() => document.querySelector('[data-shift]')?.getAttribute('data-shift') === 'open', WAIT);
  } catch (error) {
    const shown = await page.evaluate(() => document.body.innerText).catch(() => '');
    throw new Error(`the shift did not open (${error.message}); the screen shows: ${shown.slice(0, 1500)}`);
  }
  return true;
}
