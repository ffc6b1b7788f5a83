// Steps on the interface's screens, found the way the cashier finds them: by heading, label
// and button text.

/** Waits until the screen with this heading shows at this path. */
export async function waitForScreen(page, heading, path) {
  try {
    await page.waitForFunction(
      (h, p) => location.pathname === p && document.querySelector('h1')?.textContent === h,
      { timeout: 15000 },
      heading,
      path,
    );
  } catch (error) {
    const seen = await page.evaluate(() => [location.pathname, document.querySelector('h1')?.textContent ?? null]);
    throw new Error(`expected "${heading}" at ${path}, saw ${JSON.stringify(seen)}: ${error.message}`);
  }
}

/** The text of an element by its test id, once it shows. */
export async function textOf(page, testId) {
  const element = await page.waitForSelector(`[data-testid="${testId}"]`, { timeout: 15000 });
  return element.evaluate((e) => e.textContent);
}

/** The session as the placeholder screens show it. */
export async function shownSession(page) {
  await page.waitForSelector('[data-testid="session-session-state"]', { timeout: 15000 });
  return page.evaluate(() => Object.fromEntries(['session-state', 'role', 'user', 'store', 'module'].map((name) =>
    [name, document.querySelector(`[data-testid="session-${name}"]`)?.textContent ?? null])));
}

export async function clickButton(page, text) {
  const button = await page.waitForFunction(
    (t) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === t && !b.disabled),
    { timeout: 15000 },
    text,
  );
  await button.asElement().click();
}

/** Types into the text field with this label, replacing what it held. */
export async function fill(page, label, value) {
  const input = await page.waitForFunction(
    (l) => [...document.querySelectorAll('label')].find((e) => e.textContent.replace(/\s*\*$/, '') === l)?.control,
    { timeout: 15000 },
    label,
  );
  const field = input.asElement();
  await field.focus();
  await field.evaluate((e) => e.select());
  // One insertion instead of a key press per character: as a paste would, and much faster.
  if (value) await page.keyboard.sendCharacter(value);
  else await field.press('Backspace');
}

/** Fills and submits the sign-in placeholder; it replaces its history entry with "/workspace". */
export async function storeSignIn(page, { accessToken, refreshToken = '', role, name = '' }) {
  await waitForScreen(page, 'Sign in', '/login');
  await fill(page, 'Access token', accessToken);
  await fill(page, 'Refresh token', refreshToken);
  if (role !== undefined) await fill(page, 'Role', role);
  await fill(page, 'User name', name);
  await clickButton(page, 'Store sign-in');
  await waitForScreen(page, 'Choose a workspace', '/workspace');
}

export async function useWorkspace(page, { storeId, storeName = '', moduleCode = '' }) {
  await waitForScreen(page, 'Choose a workspace', '/workspace');
  await fill(page, 'Store id', storeId);
  await fill(page, 'Store name', storeName);
  await fill(page, 'Module code', moduleCode);
  await clickButton(page, 'Use workspace');
}

/** Loads the interface afresh at a path, as a reload there would. */
export async function reloadAt(page, path) {
  await page.evaluate((p) => history.pushState(null, '', p), path);
  await page.reload({ waitUntil: 'load' });
}

/** One call through the host's bridge: { ok, payload } with the payload decoded. */
export function bridgeCall(page, service, operation, args = {}) {
  return page.evaluate(async (s, o, a) => {
    const bridge = await window.__tavorinBridge;
    const id = 900000 + Math.floor(Math.random() * 100000);
    return new Promise((resolve) => {
      const answered = (callId, ok, payload) => {
        if (callId !== id) return;
        bridge.answered.disconnect(answered);
        let value = payload;
        try {
          value = JSON.parse(payload);
        } catch {
          // An error text, not JSON.
        }
        resolve({ ok, payload: value });
      };
      bridge.answered.connect(answered);
      bridge.invoke(id, s, o, JSON.stringify(a));
    });
  }, service, operation, args);
}
