// Cold start of the terminal: from launching the host (as the end-to-end tests launch it) to a
// sign-in page that takes input. The terminal benchmark takes its figure from here; by itself,
//   node bench/terminal/cold_start.mjs [runs, default 5]
// times only the cold starts against the demo service (the sign-in page asks nothing of the
// service) and prints where each start spent its time.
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
      'first paint': at(performance.getEntriesByName('first-paint')[0]?.startTime),
      'sign-in page shown': mark('tavorin:sign-in'),
    };
  });
}

/**
 * Cold starts, each with a fresh home. The figure is from launching the host to the driver seeing
 * the "Email" label: it includes the private D-Bus session and the DevTools connection, which the
 * phases show apart. Answers the seconds of each start and each start's phases.
 */
export async function measureColdStarts(display, apiBaseUrl, runs) {
  const seconds = [];
  const timelines = [];
  for (let run = 0; run < runs; run += 1) {
    const home = makeHome();
    const launched = Date.now();
    const terminal = await startTerminal({ display, home, apiBaseUrl });
    try {
      const connected = Date.now();
      await signInPageShows(terminal.page);
      const seen = Date.now();
      seconds.push((seen - launched) / 1000);
      const timeline = { ...(await pageTimeline(terminal.page)), 'driver connected': connected, 'driver saw "Email"': seen };
      timelines.push(Object.fromEntries(Object.entries(timeline).map(([phase, at]) => [phase, at === null ? null : (at - launched) / 1000])));
    } finally {
      await terminal.stop();
      fs.rmSync(home, { recursive: true, force: true });
    }
  }
  return { seconds, timelines };
}

export function coldStartFigure(seconds) {
  const median = percentile(seconds, 0.5);
  return [`Cold start to sign-in page, s (median / p95 of ${seconds.length})`,
    `${median.toFixed(2)} / ${percentile(seconds, 0.95).toFixed(2)}`, 'median <= 2', median <= 2];
}

async function main() {
  const runs = Math.max(1, Number(process.argv[2] ?? 5));
  const display = await startDisplay();
  let service;
  try {
    service = await startService();
    const { seconds, timelines } = await measureColdStarts(display, service.apiBaseUrl, runs);
    const phases = Object.keys(timelines[0]);
    console.log(`seconds after launch   ${timelines.map((_, run) => `run ${run + 1}`.padStart(7)).join('')}   median`);
    for (const phase of phases) {
      const values = timelines.map((timeline) => timeline[phase]);
      const known = values.filter((value) => value !== null);
      const cells = values.map((value) => (value === null ? '-' : value.toFixed(3)).padStart(7)).join('');
      console.log(`${phase.padEnd(22)} ${cells}  ${known.length ? percentile(known, 0.5).toFixed(3).padStart(7) : ''}`);
    }
    const [name, measured, budget, pass] = coldStartFigure(seconds);
    console.log(`${name}: ${measured} (budget ${budget}) ${pass ? 'PASS' : 'FAIL'}`);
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
