// Signing in on the real sign-in page against the local billing service with demo data.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { startDisplay } from '../lib/display.mjs';
import { durableSettings, fill, storedTokens, waitForScreen } from '../lib/screens.mjs';
import { demoPassword, startService } from '../lib/service.mjs';
import { makeHome, startTerminal } from '../lib/terminal.mjs';

const refusedRole = 'This desktop app is for store billing users only (org admin / org user).';
const cancelled = 'Login cancelled — active session on another device.';
const clashQuestion = 'You are already logged in on another desktop terminal. Continue here and replace that desktop session? '
  + 'Your web browser will stay signed in.';
const tooManyAttempts = 'Too many login attempts. Please wait a few minutes and try again.';

/** Types the e-mail and password and submits with Enter, as a cashier would. */
async function submit(page, email, password) {
  await fill(page, 'Email', email);
  await fill(page, 'Password', password);
  // The message of an earlier attempt is marked, so that only a new one counts as this one's.
  await page.evaluate(() => document.querySelector('[role="alert"]')?.setAttribute('data-e2e-earlier', ''));
  await page.keyboard.press('Enter');
}

/** The message the page shows for the attempt just submitted, once the button is usable again. */
async function messageShown(page) {
  const alert = await page.waitForFunction(() => {
    const shown = document.querySelector('[role="alert"]:not([data-e2e-earlier])');
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Sign in');
    return shown && button && !button.disabled && shown;
  }, { timeout: 15000 });
  return alert.evaluate((e) => e.textContent.trim());
}

async function fieldValues(page) {
  return page.evaluate(() => [...document.querySelectorAll('input')].map((input) => [input.type, input.value]));
}

/** A call to the billing service with an access token, as the terminal would make it. */
async function workspaceStatus(apiBaseUrl, accessToken) {
  const response = await fetch(`${apiBaseUrl}/workspaces/mine`, { headers: { Authorization: `Bearer ${accessToken}` } });
  return response.status;
}

describe('sign-in', () => {
  let display;
  let service;
  const homes = [];
  const running = new Set();
  const start = async () => {
    const home = makeHome();
    homes.push(home);
    const terminal = await startTerminal({ display, home, apiBaseUrl: service.apiBaseUrl, keyring: true });
    running.add(terminal);
    await waitForScreen(terminal.page, 'Tavorin', '/login');
    return terminal;
  };
  const stop = async (terminal) => {
    running.delete(terminal);
    await terminal.stop();
  };

  before(async () => {
    display = await startDisplay();
    service = await startService({ TAVORIN_LOGIN_MAX_FAILURES: '3' });
  });
  after(async () => {
    for (const terminal of running) await terminal.stop();
    await service?.stop();
    await display?.stop();
    for (const home of homes) fs.rmSync(home, { recursive: true, force: true });
  });

  it('refuses a wrong password with the service message and keeps the fields', async () => {
    const terminal = await start();
    const { page } = terminal;
    await submit(page, 'owner@demo.tavorin.test', ' not-the-password ');
    assert.equal(await messageShown(page), 'Invalid email or password');
    assert.deepEqual(await fieldValues(page), [['email', 'owner@demo.tavorin.test'], ['password', ' not-the-password ']]);
    assert.equal(await page.evaluate(() => location.pathname), '/login');
    assert.deepEqual(await storedTokens(page), { accessToken: null, refreshToken: null });
    await stop(terminal);
  });

  it('refuses a role that may not bill and stores nothing', async () => {
    const terminal = await start();
    const { page } = terminal;
    await submit(page, 'auditor@demo.tavorin.test', demoPassword);
    assert.equal(await messageShown(page), refusedRole);
    assert.equal(await page.evaluate(() => location.pathname), '/login');
    assert.deepEqual(await storedTokens(page), { accessToken: null, refreshToken: null });
    const { tavorin_role: role, tavorin_user: user } = await durableSettings(page);
    assert.deepEqual([role, user], [undefined, undefined]);
    await stop(terminal);
  });

  it('signs the demo cashier in with the e-mail in capitals and moves to workspace selection', async () => {
    const terminal = await start();
    const { page } = terminal;
    // An e-mail field drops blanks around its value by itself; the capitals stay for the page.
    await submit(page, 'Cashier@Demo.Tavorin.TEST', demoPassword);
    await waitForScreen(page, 'Tavorin', '/workspace');
    const stored = await durableSettings(page);
    assert.equal(stored.tavorin_role, 'org_user');
    assert.equal(JSON.parse(stored.tavorin_user).email, 'cashier@demo.tavorin.test');
    const { accessToken, refreshToken } = await storedTokens(page);
    assert.ok(accessToken && refreshToken, 'both tokens in the keyring');
    assert.equal(await workspaceStatus(service.apiBaseUrl, accessToken), 200);
    assert.equal(await page.evaluate(() => history.length), 1, 'the sign-in page replaced its history entry');
    await stop(terminal);
  });

  it('asks before replacing a session on another terminal: declining keeps it, accepting signs in', async () => {
    const first = await start();
    await submit(first.page, 'owner@demo.tavorin.test', demoPassword);
    await waitForScreen(first.page, 'Tavorin', '/workspace');
    const { accessToken: firstToken } = await storedTokens(first.page);
    await stop(first);

    const second = await start();
    const { page } = second;
    // The question is the web view's own window; this records what the page asked.
    await page.evaluate(() => {
      window.__e2eQuestions = [];
      const confirm = window.confirm.bind(window);
      window.confirm = (question) => {
        window.__e2eQuestions.push(question);
        return confirm(question);
      };
    });
    const questions = () => page.evaluate(() => window.__e2eQuestions);

    // The question may open before the Enter key is released, and the web view takes no more keys
    // while it is open: the key press and the answer go together.
    await Promise.all([submit(page, 'owner@demo.tavorin.test', demoPassword), second.answerConfirmation(false)]);
    assert.equal(await messageShown(page), cancelled);
    assert.deepEqual(await questions(), [clashQuestion]);
    // Nothing more was sent: a forced sign-in would have ended the first terminal's session.
    assert.equal(await workspaceStatus(service.apiBaseUrl, firstToken), 200);
    assert.deepEqual(await storedTokens(page), { accessToken: null, refreshToken: null });

    await Promise.all([submit(page, 'owner@demo.tavorin.test', demoPassword), second.answerConfirmation(true)]);
    await waitForScreen(page, 'Tavorin', '/workspace');
    assert.deepEqual(await questions(), [clashQuestion, clashQuestion]);
    assert.equal(await workspaceStatus(service.apiBaseUrl, firstToken), 401);
    assert.equal(await workspaceStatus(service.apiBaseUrl, (await storedTokens(page)).accessToken), 200);
    await stop(second);
  });

  it('shows the too-many-attempts message after repeated wrong passwords', async () => {
    const terminal = await start();
    const { page } = terminal;
    const messages = [];
    for (let i = 0; i < 4; i += 1) {
      await submit(page, 'solo@demo.tavorin.test', `wrong-${i}`);
      messages.push(await messageShown(page));
    }
    assert.deepEqual(messages, [...Array(3).fill('Invalid email or password'), tooManyAttempts]);
    await stop(terminal);
  });
});
