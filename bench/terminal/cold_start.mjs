// Cold start of the terminal: from launching the host (as the end-to-end tests launch it) to a
// sign-in page that takes input. The terminal benchmark takes its figures from here; by itself,
//   node bench/terminal/cold_start.mjs [runs of each kind, default 5]
// times only the cold starts against the demo service (the sign-in page asks nothing of the
// service) and prints where each start spent its time.
//
// Two kinds of start. The figure is the undisturbed one: the driver connects over DevTools only
// once the start is over and reads when the page made the sign-in form and drew it (the page's
// own mark and its first contentful paint, on the same wall clock). Connecting while the terminal starts puts the protocol's work on the
// host's main thread, which also serves the interface's bridge: the attached start, timed as the
// driver sees the "Email" label, is printed beside it to show that share.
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
export async function measureColdStarts(display, apiBaseUrl, runs, { attached = false } = {}) {
  const seconds = [];
  const timelines = [];
  for (let run = 0; run < runs; run += 1) {
    const home = makeHome();
    const launched = Date.now();
    const terminal = await startTerminal({ display, home, apiBaseUrl, connectAfterMs: attached ? 0 : UNDISTURBED_MS });
    try {
      const connected = Date.now();
      await signInPageShows(terminal.page);
      const seen = Date.now();
      const timeline = { ...(await pageTimeline(terminal.page)), 'driver connected': connected, 'driver saw "Email"': seen };
      // The form is usable once it is in the page and drawn: the first contentful paint is the
      // sign-in page's, as nothing is drawn before it.
      const shown = Math.max(timeline['sign-in form made'], timeline['first contentful paint'] ?? Infinity);
      seconds.push(((attached ? seen : shown) - launched) / 1000);
      timelines.push(Object.fromEntries(Object.entries(timeline).map(([phase, at]) => [phase, at === null ? null : (at - launched) / 1000])));
    } finally {
      await terminal.stop();
      fs.rmSync(home, { recursive: true, force: true });
    }
  }
  return { seconds, timelines };
}

const summary = (seconds) => `${percentile(seconds, 0.5).toFixed(2)} / ${percentile(seconds, 0.95).toFixed(2)}`;

/** The figure: undisturbed starts, to the sign-in form made and drawn. */
export function coldStartFigure(seconds) {
  const median = percentile(seconds, 0.5);
  return [`Cold start to sign-in page, s (median / p95 of ${seconds.length})`, summary(seconds), 'median <= 1', median <= 1];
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
