// Steps on the interface's screens, found the way the cashier finds them: by heading, label
// and button text.
import { openShiftIfAsked } from './shift.mjs';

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
    const seen = await page.evaluate(() => [location.pathname, document.querySelector('h1')?.textContent ?? null,
      ...[...document.querySelectorAll('dd, [role="alert"]')].map((e) => e.textContent)]);
    throw new Error(`expected "${heading}" at ${path}, saw ${JSON.stringify(seen)}: ${error.message}`);
  }
}

/** The text of an element by its test id, once it shows. */
export async function textOf(page, testId) {
  const element = await page.waitForSelector(`[data-testid="${testId}"]`, { timeout: 15000 });
  return element.evaluate((e) => e.textContent);
}

/**
 * The session the interface works with on the workspace or billing screen: its state by the
 * screen shown, and the values it holds in the web view's storage.
 */
export async function shownSession(page) {
  await page.waitForFunction(() => ['/workspace', '/billing'].includes(location.pathname)
    && document.querySelector('[data-testid="header-subtitle"]'), { timeout: 15000 });
  return page.evaluate(() => {
    let user = null;
    try {
      user = JSON.parse(localStorage.getItem('tavorin_user') ?? 'null');
    } catch {
      // Unreadable: shown as no user.
    }
    return {
      'session-state': location.pathname === '/billing' ? 'working' : 'signed in without workspace',
      role: localStorage.getItem('tavorin_role') || '—',
      user: user?.name ?? user?.email ?? '—',
      store: localStorage.getItem('active_store_name') || '—',
      module: localStorage.getItem('active_module_code') || '—',
    };
  });
}

export async function clickButton(page, text) {
  const button = await page.waitForFunction(
    (t) => [...document.querySelectorAll('button')].find((b) => !b.disabled && b.offsetParent !== null
      && (b.textContent.trim() === t || b.getAttribute('aria-label') === t)),
    { timeout: 15000 },
    text,
  );
  await button.asElement().click();
}

/** Which billing screen shows: "garment" or "universal". */
export async function billingScreen(page) {
  const shown = await page.waitForFunction(() => (document.querySelector('[data-testid="garment-billing-screen"]') && 'garment')
    || (document.querySelector('[data-testid="universal-billing-screen"]') && 'universal'), { timeout: 15000 });
  return shown.jsonValue();
}

/**
 * Makes the screen showing this test id fail at its next render, as a fault in its code would:
 * a state update of one of its components throws while the update is worked out.
 */
export async function failWhileDisplayed(page, testId, message) {
  await page.waitForSelector(`[data-testid="${testId}"]`, { timeout: 15000 });
  await page.evaluate((id, text) => {
    const element = document.querySelector(`[data-testid="${id}"]`);
    const fiberKey = Object.keys(element).find((key) => key.startsWith('__reactFiber$'));
    for (let fiber = element[fiberKey]; fiber; fiber = fiber.return) {
      for (let hook = fiber.memoizedState; hook && typeof hook === 'object' && 'next' in hook; hook = hook.next) {
        if (hook.queue?.dispatch) {
          hook.queue.dispatch(() => {
            throw new Error(text);
          });
          return;
        }
      }
    }
    throw new Error('no component with state around the element');
  }, testId, message);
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
  try {
    await page.waitForFunction((e, v) => e.value === v, { timeout: 5000 }, field, value);
  } catch {
    const seen = await field.evaluate((e) => [e.value, document.activeElement === e]);
    throw new Error(`the field "${label}" holds ${JSON.stringify(seen[0])} (focused: ${seen[1]}), not ${JSON.stringify(value)}`);
  }
}

/**
 * Signs in on the sign-in page, which replaces its history entry with "/workspace" (from where
 * an organisation with a single workspace goes on to "/billing" by itself). Answers the
 * tokens the billing service issued, read from the reply as it passed through the host's bridge:
 * without a protected store the interface keeps them nowhere a test could read.
 */
export async function signIn(page, { email, password }) {
  await waitForScreen(page, 'Tavorin', '/login');
  await fill(page, 'Email', email);
  await fill(page, 'Password', password);
  await page.evaluate(async () => {
    const bridge = await window.__tavorinBridge;
    const answers = [];
    const record = (callId, ok, payload) => answers.push(payload);
    bridge.answered.connect(record);
    window.__e2eSignInAnswers = { answers, stop: () => bridge.answered.disconnect(record) };
  });
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => ['/workspace', '/billing'].includes(location.pathname), { timeout: 15000 });
  return page.evaluate(() => {
    const { answers, stop } = window.__e2eSignInAnswers;
    stop();
    delete window.__e2eSignInAnswers;
    // Body chunks come back as base64 text; the reply is small, so its chunks are all here.
    const bodies = answers.map((payload) => {
      try {
        return atob(JSON.parse(payload));
      } catch {
        return '';
      }
    }).join('');
    const token = (name) => new RegExp(`"${name}":"([^"]+)"`).exec(bodies)?.[1] ?? null;
    return { accessToken: token('accessToken'), refreshToken: token('refreshToken') };
  });
}

/**
 * Chooses a module of a store on the workspace page and waits for billing, after the first
 * download, opening the shift with ₹2,000 when the terminal has none open in the store.
 */
export async function useWorkspace(page, workspace) {
  await chooseWorkspace(page, workspace);
  await page.waitForFunction(() => location.pathname === '/billing', { timeout: 120000 });
  await openShiftIfAsked(page);
}

/** Clicks a module of a store on the workspace page, without waiting for what follows. */
export async function chooseWorkspace(page, { storeName, moduleLabel }) {
  await waitForScreen(page, 'Tavorin', '/workspace');
  const button = await page.waitForFunction((store, label) => {
    const card = [...document.querySelectorAll('h2')].find((h) => h.textContent === store)?.closest('.MuiCard-root');
    return [...(card?.querySelectorAll('button') ?? [])].find((b) => b.textContent === label && !b.disabled);
  }, { timeout: 15000 }, storeName, moduleLabel);
  await button.asElement().click();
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

/** The session values kept in the web view's storage with a durable copy through the host. */
export const sessionSettingNames = ['tavorin_role', 'tavorin_user', 'active_store_id', 'active_store_name', 'active_module_code', 'tavorin_device_id'];

/** The two tokens in the host's credential store: null where none is stored. */
export async function storedTokens(page) {
  const read = async (name) => {
    const { ok, payload } = await bridgeCall(page, 'credentials', 'read', { name });
    return ok ? payload : null;
  };
  return { accessToken: await read('tavorin_access_token'), refreshToken: await read('tavorin_refresh_token') };
}

/** The values the host keeps durably for the web view's storage. */
export async function durableSettings(page) {
  return (await bridgeCall(page, 'storage', 'readAll')).payload;
}

/**
 * Waits until the host holds the session the screen shows: the durable copy equals the web
 * view's storage, and the keyring holds both tokens exactly when signed in. The interface
 * writes to the host in the background, and a reload cuts off writes not yet sent. The path
 * says which session to wait for.
 */
export async function waitForSessionStored(page) {
  const deadline = Date.now() + 15000;
  for (;;) {
    const state = await page.evaluate(() => (
      { '/login': 'signed out', '/workspace': 'signed in without workspace', '/billing': 'working' }[location.pathname] ?? null));
    const signedIn = state !== 'signed out';
    const durable = await durableSettings(page);
    const local = await page.evaluate((names) => names.map((name) => localStorage.getItem(name)), sessionSettingNames);
    const tokens = Object.values(await storedTokens(page));
    const settingsStored = sessionSettingNames.every((name, i) => (durable[name] ?? null) === local[i]);
    if (state !== null && settingsStored && tokens.every((token) => Boolean(token) === signedIn)) return;
    if (Date.now() > deadline) throw new Error(`the host does not hold the session shown: ${JSON.stringify({ durable, local, signedIn })}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/** The value of the text field with this label. */
export function fieldValue(page, label) {
  return page.evaluate((l) => [...document.querySelectorAll('label')].find((e) => e.textContent.replace(/\s*\*$/, '') === l)?.control?.value, label);
}

/** Scans a barcode as the cashier's scanner would: the code, then Enter. */
export async function scan(page, barcode) {
  await fill(page, '#BarCode', barcode);
  await page.keyboard.press('Enter');
}

/** Waits until the text shows anywhere on the screen. */
export function waitForText(page, text, timeout = 15000) {
  return page.waitForFunction((t) => document.body.innerText.includes(t), { timeout }, text);
}
