// Starts the real desktop host on a private display with an isolated home directory and
// connects puppeteer to its web view over the DevTools port.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { hostBinary } from './paths.mjs';
import { freePort } from './ports.mjs';

const startUrlPrefix = 'app://tavorin/';

export function makeHome() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'tavorin-home-'));
}

/** The per-user data directory of the terminal inside a test home. */
export function dataDirectory(home) {
  return path.join(home, '.config', 'app.tavorin.terminal');
}

/**
 * Writes the terminal's settings file, as its installer does. A test setup lets the environment
 * name the billing service (each test has a service of its own on a free port). Written whole
 * under another name first: a start never reads half a file.
 */
export function writeTerminalSettings(home, settings) {
  const directory = dataDirectory(home);
  fs.mkdirSync(directory, { recursive: true });
  const file = path.join(directory, 'terminal-settings.json');
  fs.writeFileSync(`${file}.new`, `${JSON.stringify(settings, null, 2)}\n`);
  fs.renameSync(`${file}.new`, file);
}

function isRunning(child) {
  return child.exitCode === null && child.signalCode === null;
}

/** Sends a signal to the terminal's process group; false once no process of it is left. */
function signalGroup(child, signal) {
  try {
    process.kill(-child.pid, signal);
    return true;
  } catch {
    return false;
  }
}

/**
 * Waits until every process of the terminal's group has ended: the host runs below the D-Bus
 * session and may still be closing its files after the session's own process is gone.
 */
async function groupEnded(child, deadlineMs) {
  const deadline = Date.now() + deadlineMs;
  while (signalGroup(child, 0)) {
    if (Date.now() > deadline) return false;
    await new Promise((r) => setTimeout(r, 50));
  }
  return true;
}

/** Ends the terminal with the signal, and with SIGKILL when it is still there after the grace. */
async function endGroup(child, exited, signal, graceMs) {
  signalGroup(child, signal);
  if (!(await groupEnded(child, graceMs))) {
    signalGroup(child, 'SIGKILL');
    await groupEnded(child, 30000);
  }
  await exited;
}

async function connect(port, child, deadlineMs) {
  const deadline = Date.now() + deadlineMs;
  let lastError;
  while (Date.now() < deadline) {
    if (!isRunning(child)) throw new Error(`the terminal exited with ${child.exitCode ?? child.signalCode}`);
    try {
      const browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null });
      for (let i = 0; i < 50; i += 1) {
        const pages = await browser.pages();
        const page = pages.find((p) => p.url().startsWith(startUrlPrefix));
        if (page) return { browser, page };
        await new Promise((r) => setTimeout(r, 100));
      }
      browser.disconnect();
    } catch (error) {
      lastError = error;
    }
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`could not reach the terminal's web view: ${lastError?.message ?? 'no page'}`);
}

/**
 * Starts the terminal. Options: display (from startDisplay), home (a test home; one is made
 * when absent), apiBaseUrl (through the environment), settings (the terminal's settings file;
 * by default one that lets the environment name the service; null: the home's file as it is),
 * keyring (true: a D-Bus session with an unlocked keyring),
 * connectAfterMs (how long to leave the terminal alone before connecting over DevTools: a
 * benchmark that times the start keeps the driver's own work out of it).
 */
export async function startTerminal({
  display, home = makeHome(), apiBaseUrl, settings = { allowEnvironmentOverride: true }, keyring = false, connectAfterMs = 0,
} = {}) {
  if (settings) writeTerminalSettings(home, settings);
  const port = await freePort();
  const runtimeDirectory = fs.mkdtempSync(path.join(os.tmpdir(), 'tavorin-run-'));
  const removeRuntimeDirectory = () => fs.rmSync(runtimeDirectory, { recursive: true, force: true });
  const env = {
    PATH: process.env.PATH,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_DATA_HOME: path.join(home, '.local', 'share'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    XDG_RUNTIME_DIR: runtimeDirectory,
    DISPLAY: display.display,
    QT_QPA_PLATFORM: 'xcb',
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
    QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu --disable-background-networking --disable-component-update',
    LANG: 'C.UTF-8',
  };
  if (process.getuid?.() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  if (apiBaseUrl) env.TAVORIN_API_BASE_URL = apiBaseUrl;

  // Always inside a private D-Bus session, so the host never talks to the machine's own bus;
  // with a keyring, an unlocked secret store is started in it first.
  const script = keyring
    ? 'printf %s tavorin-e2e | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec "$0"'
    : 'exec "$0"';
  const child = spawn('dbus-run-session', ['--', 'sh', '-c', script, hostBinary], {
    env,
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,
  });
  const log = [];
  child.stdout.on('data', (d) => log.push(String(d)));
  child.stderr.on('data', (d) => log.push(String(d)));

  // The runtime directory holds only this run's sockets; the home is the caller's to keep.
  const exited = new Promise((resolve) => child.on('exit', resolve)).then(removeRuntimeDirectory);

  let connection;
  try {
    if (connectAfterMs > 0) await new Promise((r) => setTimeout(r, connectAfterMs));
    connection = await connect(port, child, 30000);
    await connection.page.waitForFunction(() => document.readyState === 'complete', { timeout: 20000 });
  } catch (error) {
    connection?.browser.disconnect();
    await endGroup(child, exited, 'SIGKILL', 30000);
    throw new Error(`${error.message}\n${log.join('')}`);
  }
  const { browser, page } = connection;
  return {
    /** The process group of the terminal: its session, the host and the web engine's processes. */
    processGroup: child.pid,
    home,
    page,
    browser,
    log,
    /** The X window of the terminal. */
    async windowId() {
      // The private display shows nothing else, so the title finds it.
      const ids = await display.xdotool('search', '--sync', '--onlyvisible', '--name', '^Tavorin$');
      return ids.split('\n')[0];
    },
    /**
     * Answers the web view's confirmation question: Return presses OK, Escape Cancel. The
     * question is a window of the host, which DevTools reports but cannot answer.
     */
    answerConfirmation(yes) {
      return this.answerDialog('^Javascript Confirm', yes ? 'Return' : 'Escape');
    },
    /** Waits for a dialog window of the host whose title matches, and answers it with a key. */
    async answerDialog(title, key) {
      const find = () => display.xdotool('search', '--onlyvisible', '--name', title).then(
        (ids) => ids.split('\n')[0], () => null);
      const deadline = Date.now() + 15000;
      let id;
      while (!(id = await find())) {
        if (Date.now() > deadline) throw new Error(`no dialog "${title}" showed`);
        await new Promise((r) => setTimeout(r, 100));
      }
      // A dialog that has just appeared may not take keys yet: the key goes again, a little
      // later, for as long as the dialog stays open.
      let sentAt = 0;
      while (await find()) {
        if (Date.now() > deadline) throw new Error(`the dialog "${title}" stayed open`);
        if (Date.now() - sentAt > 1500) {
          await new Promise((r) => setTimeout(r, 200));
          // The dialog may close between the search and the key: then there is nothing to answer.
          await display.xdotool('windowfocus', '--sync', id).then(() => display.xdotool('key', key), () => undefined);
          sentAt = Date.now();
        }
        await new Promise((r) => setTimeout(r, 100));
      }
    },
    /** Ends the terminal as the cashier would not: no chance to flush anything. */
    async kill() {
      browser.disconnect();
      await endGroup(child, exited, 'SIGKILL', 30000);
    },
    /**
     * Asks the terminal to end, as a system shutdown does, and returns once every process of it
     * is gone, so its files may be read and written.
     */
    async stop() {
      browser.disconnect();
      await endGroup(child, exited, 'SIGTERM', 30000);
    },
  };
}
