// Cold start of the terminal: from launching the host (as the end-to-end tests launch it) to a
// sign-in page that takes input. The terminal benchmark takes its figures from here; by itself,
//   node bench/terminal/cold_start.mjs [runs of each kind, default 5]
// times only the cold starts against the demo service (the sign-in page asks nothing of the
// service) and prints where each start spent its time.
//
// Two kinds of start. The figure is the undisturbed one: from the launch, a typist of the bench's
// own presses a key every 20 ms on the X display into the terminal's window as soon as it is
// mapped (xdotool, focusing it as a desktop would), and the start ends with the frame that first
// draws a character in the Email field (the page's own mark, after its first contentful paint,
// on the same wall clock); the driver connects over DevTools only once the start is over, to read
// the marks. The terminal starts with an unlocked keyring, as on a cashier's desktop (without
// one, the keyring's password prompt takes the keyboard). Connecting while the terminal starts
// puts the protocol's work on the host's main thread, which also serves the interface's bridge:
// the attached start, timed as the driver sees the "Email" label, is printed beside it to show
// that share.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startDisplay } from '../../e2e/lib/display.mjs';
import { waitForScreen } from '../../e2e/lib/screens.mjs';
import { startService } from '../../e2e/lib/service.mjs';
import { makeHome, startTerminal } from '../../e2e/lib/terminal.mjs';

export function percentile(values, fraction) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(fraction * sorted.length) - 1)];
}

export async function signInPageShows(page) {
  await waitForScreen(page, 'Tavorin', '/login');
  await page.waitForFunction(() => [...document.querySelectorAll('label')].some((label) => label.textContent?.startsWith('Email')), { timeout: 15000 });
}

/**
 * What the page recorded of its own start, in ms of the wall clock: the navigation's start (the
 * host has made its window and asked for the main document), the document and the script, the
 * interface's marks and the first paint.
 */
function pageTimeline(page) {
  return page.evaluate(() => {
    const at = (offset) => (offset ? performance.timeOrigin + offset : null);
    const navigation = performance.getEntriesByType('navigation')[0];
    const mark = (name) => at(performance.getEntriesByName(name, 'mark')[0]?.startTime);
    return {
      'navigation start': performance.timeOrigin,
      'main document read': at(navigation?.responseEnd),
      'document parsed': at(navigation?.domInteractive),
      'script evaluated': mark('tavorin:script'),
      'session restored': mark('tavorin:session'),
      'sign-in form made': mark('tavorin:sign-in'),
      'first contentful paint': at(performance.getEntriesByName('first-contentful-paint')[0]?.startTime),
      'typed character drawn': mark('tavorin:first-character'),
    };
  });
}

// Long enough for an undisturbed start to be over on a loaded machine; a slower one is still
// timed by the page's record, only no longer undisturbed.
const UNDISTURBED_MS = 8000;

/**
 * Cold starts, each with a fresh home; `attached`: the driver connects at once (as the tests do)
 * and the start ends when it sees the "Email" label, else when the page has made and drawn the form.
 * Answers the seconds of each start and each start's phases, in seconds after the launch.
 */
/**
 * Presses "a" every 20 ms into the terminal's window from the moment it is mapped, for `ms`; as a
 * cashier would, it focuses the window first. Answers a function that stops it.
 */
function startTypist(display, ms) {
  const keys = Array(Math.ceil(ms / 20)).fill('a').join(' ');
  const typist = spawn('sh', ['-c', 'until id=$(xdotool search --onlyvisible --class app.tavorin.terminal 2>/dev/null | head -n 1)'
    + ` && [ -n "$id" ]; do sleep 0.02; done; exec xdotool windowfocus --sync "$id" key --delay 20 ${keys}`],
  { env: { ...process.env, DISPLAY: display.display }, stdio: 'ignore' });
  return () => typist.kill();
}

export async function measureColdStarts(display, apiBaseUrl, runs, { attached = false } = {}) {
  const seconds = [];
  const timelines = [];
  for (let run = 0; run < runs; run += 1) {
    const home = makeHome();
    const launched = Date.now();
    const stopTyping = attached ? () => {} : startTypist(display, UNDISTURBED_MS);
    let terminal;
    try {
      terminal = await startTerminal({ display, home, apiBaseUrl, keyring: true, connectAfterMs: attached ? 0 : UNDISTURBED_MS });
    } finally {
      stopTyping();
    }
    try {
      const connected = Date.now();
      await signInPageShows(terminal.page);
      const seen = Date.now();
      const timeline = { ...(await pageTimeline(terminal.page)), 'driver connected': connected, 'driver saw "Email"': seen };
      // Usable once a character typed shows: the frame that drew it, not before the page's first
      // paint. A start in which no character ever showed has no figure (NaN fails the row).
      const drawn = timeline['typed character drawn'] === null ? NaN
        : Math.max(timeline['typed character drawn'], timeline['first contentful paint'] ?? Infinity);
      seconds.push(((attached ? seen : drawn) - launched) / 1000);
      timelines.push(Object.fromEntries(Object.entries(timeline).map(([phase, at]) => [phase, at === null ? null : (at - launched) / 1000])));
    } finally {
      await terminal.stop();
      fs.rmSync(home, { recursive: true, force: true });
    }
  }
  return { seconds, timelines };
}

const summary = (seconds) => `${percentile(seconds, 0.5).toFixed(2)} / ${percentile(seconds, 0.95).toFixed(2)}`;

/** The figure: undisturbed starts, to a typed character drawn in the sign-in page's Email field. */
export function coldStartFigure(seconds) {
  const median = percentile(seconds, 0.5);
  return [`Cold start to a typed character in the sign-in field, s (median / p95 of ${seconds.length})`, summary(seconds),
    'median <= 1', seconds.every(Number.isFinite) && median <= 1];
}

/** Beside it: starts with the driver attached throughout, to the driver seeing the label; the driver's share has room. */
export function attachedColdStartFigure(seconds) {
  const median = percentile(seconds, 0.5);
  return [`Cold start, driver attached, s (median / p95 of ${seconds.length})`, summary(seconds), 'median <= 2 (driver included)', median <= 2];
}

function printTimelines(title, timelines) {
  console.log(`${title.padEnd(22)} ${timelines.map((_, run) => `run ${run + 1}`.padStart(7)).join('')}   median`);
  for (const phase of Object.keys(timelines[0])) {
    const values = timelines.map((timeline) => timeline[phase]);
    const known = values.filter((value) => value !== null);
    const cells = values.map((value) => (value === null ? '-' : value.toFixed(3)).padStart(7)).join('');
    console.log(`${phase.padEnd(22)} ${cells}  ${known.length ? percentile(known, 0.5).toFixed(3).padStart(7) : ''}`);
  }
}

async function main() {
  const runs = Math.max(1, Number(process.argv[2] ?? 5));
  const display = await startDisplay();
  let service;
  try {
    service = await startService();
    const undisturbed = await measureColdStarts(display, service.apiBaseUrl, runs);
    const attached = await measureColdStarts(display, service.apiBaseUrl, runs, { attached: true });
    printTimelines('undisturbed, s', undisturbed.timelines);
    printTimelines('driver attached, s', attached.timelines);
    for (const [name, measured, budget, pass] of [coldStartFigure(undisturbed.seconds), attachedColdStartFigure(attached.seconds)]) {
      console.log(`${name}: ${measured} (${budget}) ${pass ? 'PASS' : 'FAIL'}`);
    }
  } finally {
    await service?.stop();
    await display.stop();
  }
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main().catch((error) => {
    console.error(error);
    process.exit(1);
  });
}
