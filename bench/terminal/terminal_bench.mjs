// Figures of the real terminal (the host under a private X display, software rendering) against
// the real local billing service with the scale seed. Prints one line per figure for
// scripts/bench: "FIGURE<tab>name<tab>measured<tab>budget<tab>PASS|FAIL".
//   node bench/terminal/terminal_bench.mjs [cold starts, default 5]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startDisplay } from '../../e2e/lib/display.mjs';
import { bridgeCall, fill } from '../../e2e/lib/screens.mjs';
import { demoPassword, startService } from '../../e2e/lib/service.mjs';
import { dataDirectory, makeHome, startTerminal } from '../../e2e/lib/terminal.mjs';
import { counterFigures } from './counter_figures.mjs';
import { attachedColdStartFigure, coldStartFigure, measureColdStarts, percentile, signInPageShows } from './cold_start.mjs';

const SCALE_EMAIL = 'scale@bench.tavorin.test';
const SCALE_RECORDS = 120000;
const coldStarts = Math.max(1, Number(process.argv[2] ?? 5));
const ticksPerSecond = 100;
const DATABASE = 'sqlite:tavorin_offline.db';
const searchRepeats = 20;
// Texts a cashier types: words of names, a brand, a category, part of a barcode, two letters, nothing found.
const SEARCH_TEXTS = ['Basmati', 'rice 1 kg', 'Annapurna', 'Grains', '890500001', 'ri', 'zzqx'];

/**
 * The statements the terminal's own search (from the interface's source) runs for a text on this
 * file: its choices depend on the rows, so it is run once through the bridge while they are noted.
 * Both sides then time the same statements.
 */
async function searchStatementsOfTheInterface(page, orgId, moduleCode) {
  const { module } = await interfaceModule('cache/searchIndex.ts');
  return async (text) => {
    const statements = [];
    const noting = {
      async select(statement, values = []) {
        statements.push({ statement, values });
        const answer = await bridgeCall(page, 'sql', 'select', { database: DATABASE, statement, values });
        if (!answer.ok) throw new Error(`search statement failed: ${answer.payload}`);
        return answer.payload;
      },
    };
    await module.searchRows(noting, module.PRODUCT_SEARCH, true, orgId, moduleCode, text, 25);
    return statements;
  };
}

/** Milliseconds of each search: the sum of its statements' times, given in order of the searches. */
function perSearch(searches, statementTimes) {
  let next = 0;
  return searches.map((statements) => statements.reduce((sum) => sum + statementTimes[next++], 0));
}

/** A module of the interface's source, compiled for Node; `imports` maps its imports to compiled modules. */
async function interfaceModule(file, imports = {}) {
  const interfaceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'interface');
  const ts = createRequire(path.join(interfaceDir, 'package.json'))('typescript');
  let source = fs.readFileSync(path.join(interfaceDir, 'src', file), 'utf8');
  for (const [name, url] of Object.entries(imports)) source = source.replaceAll(`'${name}'`, `'${url}'`);
  const { outputText } = ts.transpileModule(source, { compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 } });
  const url = `data:text/javascript;base64,${Buffer.from(outputText).toString('base64')}`;
  return { url, module: await import(url) };
}

/**
 * The service's part of the first download: every bootstrap page walked by cursor as the terminal
 * walks it, over HTTP. Answers the seconds and the pages' records.
 */
async function serviceBootstrap(apiBaseUrl) {
  const signedIn = await (await fetch(`${apiBaseUrl}/auth/login`, { method: 'POST', headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: SCALE_EMAIL, password: demoPassword }) })).json();
  const headers = { authorization: `Bearer ${signedIn.accessToken}`, 'x-active-store-id': '1',
    'x-active-module-code': 'POS_ALL_IN_ONE', 'x-desktop-device-id': 'bench-yardstick' };
  const pages = [];
  const started = performance.now();
  for (const [kind, pageName, cursorName] of [['products', 'productPage', 'productCursor'], ['customers', 'customerPage', 'customerCursor']]) {
    let cursor = 0;
    let more = true;
    for (let number = 1; more; number += 1) {
      const query = new URLSearchParams({ deviceId: 'bench-yardstick', productPage: '1', customerPage: '1', [pageName]: String(number), [cursorName]: String(cursor) });
      const answer = await fetch(`${apiBaseUrl}/sync/bootstrap?${query}`, { headers });
      if (!answer.ok) throw new Error(`bootstrap page ${number} of ${kind} answered ${answer.status}`);
      const { data } = await answer.json();
      pages.push({ kind, records: data[kind] });
      more = data.pagination[kind].hasMore === true;
      cursor = data.pagination[kind].nextCursor;
    }
  }
  return { seconds: (performance.now() - started) / 1000, pages };
}

/** Seconds to insert the pages' rows straight into SQLite with the terminal's schema, one transaction per page. */
async function directInserts(cacheFile, pages, orgId, moduleCode) {
  const json = await interfaceModule('cache/jsonObject.ts');
  const { module: rows } = await interfaceModule('cache/catalogueRows.ts', { './jsonObject': json.url });
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tavorin-bench-inserts-'));
  try {
    const pagesFile = path.join(scratch, 'pages.jsonl');
    const lines = pages.map(({ kind, records }) => {
      const made = records.map((record) => (kind === 'products' ? rows.productRow : rows.customerRow)(record, orgId, moduleCode));
      const columns = Object.keys(made[0] ?? {});
      const [key, ...others] = columns;
      const statement = `INSERT INTO ${kind} (${columns.join(', ')}) VALUES (${columns.map(() => '?').join(', ')})`
        + ` ON CONFLICT (${key}) DO UPDATE SET ${others.map((column) => `${column} = excluded.${column}`).join(', ')}`;
      return JSON.stringify({ statement, rows: made.map((row) => columns.map((column) => row[column])) });
    });
    fs.writeFileSync(pagesFile, `${lines.join('\n')}\n`);
    const script = path.join(path.dirname(fileURLToPath(import.meta.url)), 'direct_inserts.py');
    return Number(execFileSync('python3', [script, cacheFile, pagesFile, path.join(scratch, 'direct.db')]).toString().trim());
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

/** Milliseconds of each statement through the host's bridge, timed inside the web view. */
function timedThroughBridge(page, statements) {
  return page.evaluate(async (database, list) => {
    const bridge = await window.__tavorinBridge;
    let id = 800000;
    const select = (statement, values) => new Promise((resolve, reject) => {
      const callId = (id += 1);
      const answered = (answeredId, ok, payload) => {
        if (answeredId !== callId) return;
        bridge.answered.disconnect(answered);
        if (ok) resolve(JSON.parse(payload));
        else reject(new Error(payload));
      };
      bridge.answered.connect(answered);
      bridge.invoke(callId, 'sql', 'select', JSON.stringify({ database, statement, values }));
    });
    const times = [];
    for (const { statement, values } of list) {
      const started = performance.now();
      await select(statement, values);
      times.push(performance.now() - started);
    }
    return times;
  }, DATABASE, statements);
}

/**
 * Milliseconds of each statement run by the sqlite3 shell on the file, as its timer reports them,
 * with the page cache the host gives its connection (host/src/core/SqlService.cpp).
 */
function timedDirectly(file, statements) {
  const literal = (value) => (typeof value === 'number' ? String(value) : `'${String(value).replace(/'/g, "''")}'`);
  const script = ['PRAGMA cache_size=-16384;', '.timer on', '.mode list', '.output stdout'];
  for (const { statement, values } of statements) {
    script.push('.parameter clear', ...values.map((value, index) => `.parameter set ?${index + 1} ${literal(value)}`), `${statement};`);
  }
  const output = execFileSync('sqlite3', [file], { input: script.join('\n'), maxBuffer: 256 * 1024 * 1024 }).toString();
  return [...output.matchAll(/^Run Time: real ([0-9.]+)/gm)].map((match) => Number(match[1]) * 1000);
}

function figure(name, measured, budget, pass) {
  console.log(['FIGURE', name, measured, budget, pass ? 'PASS' : 'FAIL'].join('\t'));
}

/** The processes of the terminal's group: its session, the host and the web engine's children. */
function groupProcesses(group) {
  return fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name)).filter((pid) => {
    try {
      // Fields after the command's closing parenthesis: state, ppid, pgrp, ...
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[2]) === group;
    } catch {
      return false;
    }
  });
}

/** Proportional set size of the group in MB (shared pages split between the processes sharing them). */
function groupMemoryMb(group) {
  let kilobytes = 0;
  for (const pid of groupProcesses(group)) {
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      kilobytes += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // The process ended meanwhile.
    }
  }
  return kilobytes / 1024;
}

/** Processor ticks the group's processes have used so far. */
function groupTicks(group) {
  let ticks = 0;
  for (const pid of groupProcesses(group)) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // The process ended meanwhile.
    }
  }
  return ticks;
}

/** Products and customers in the terminal's cache, counted through the host's bridge (0 before the file exists). */
async function storedRecords(page) {
  const answer = await bridgeCall(page, 'sql', 'select', { database: DATABASE,
    statement: 'SELECT (SELECT COUNT(*) FROM products) + (SELECT COUNT(*) FROM customers) AS stored', values: [] });
  return answer.ok ? Number(answer.payload?.[0]?.stored ?? 0) : 0;
}

async function main() {
  const display = await startDisplay();
  let service;
  try {
    const seeding = performance.now();
    service = await startService({}, { seed: 'scale' });
    console.error(`scale seed written in ${((performance.now() - seeding) / 1000).toFixed(1)} s`);
    const undisturbed = await measureColdStarts(display, service.apiBaseUrl, coldStarts);
    figure(...coldStartFigure(undisturbed.seconds));
    const attached = await measureColdStarts(display, service.apiBaseUrl, coldStarts, { attached: true });
    figure(...attachedColdStartFigure(attached.seconds));

    // The first download: from pressing Sign in to the billing screen with the catalogue complete.
    const home = makeHome();
    const terminal = await startTerminal({ display, home, apiBaseUrl: service.apiBaseUrl });
    let searches = []; // per search, the statements it runs
    let bridgeTimes = [];
    let downloadSeconds = null;
    let workspace = null;
    try {
      const { page } = terminal;
      await signInPageShows(page);
      await fill(page, 'Email', SCALE_EMAIL);
      await fill(page, 'Password', demoPassword);
      const started = performance.now();
      await page.keyboard.press('Enter');
      // Polled from here: one wait inside the page would outlast the DevTools protocol's timeout.
      // The billing screen may show before the last page is stored: wait for the whole catalogue too.
      let lastNote = performance.now();
      for (;;) {
        if (performance.now() - started > 3600000) throw new Error('the first download took more than an hour');
        const where = await page.evaluate(() => location.pathname);
        const stored = where === '/billing' || performance.now() - lastNote > 15000 ? await storedRecords(page) : 0;
        if (where === '/billing' && stored >= SCALE_RECORDS) break;
        if (performance.now() - lastNote > 15000) {
          console.error(`first download: ${stored} records stored after ${((performance.now() - started) / 1000).toFixed(0)} s, at ${where}`);
          lastNote = performance.now();
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      downloadSeconds = (performance.now() - started) / 1000;

      // Idle on the billing page with the catalogue cached.
      await new Promise((resolve) => setTimeout(resolve, 5000));
      const memory = groupMemoryMb(terminal.processGroup);
      figure('Host memory on the billing page, MB (PSS)', memory.toFixed(0), '<= 400', memory <= 400);
      const window = 10;
      const before = groupTicks(terminal.processGroup);
      const from = performance.now();
      await new Promise((resolve) => setTimeout(resolve, window * 1000));
      const share = ((groupTicks(terminal.processGroup) - before) / ticksPerSecond) / ((performance.now() - from) / 1000) * 100;
      figure('Idle CPU on the billing page, % of one core', share.toFixed(1), '< 2', share < 2);

      // Offline product search: the terminal's statement through the bridge, then the same on the file.
      [workspace] = (await bridgeCall(page, 'sql', 'select', { database: DATABASE,
        statement: 'SELECT org_id, module_code FROM products LIMIT 1', values: [] })).payload;
      const statementsFor = await searchStatementsOfTheInterface(page, workspace.org_id, workspace.module_code);
      const byText = new Map();
      for (const text of SEARCH_TEXTS) byText.set(text, await statementsFor(text));
      searches = [];
      for (let round = 0; round < searchRepeats; round += 1) {
        for (const text of SEARCH_TEXTS) searches.push(byText.get(text));
      }
      bridgeTimes = perSearch(searches, await timedThroughBridge(page, searches.flat()));

      // At the counter, offline: search in the field, scans, then 50 sales uploaded.
      try {
        const counter = await counterFigures(page, service);
        const searchP95 = percentile(counter.searches, 0.95);
        figure(`Offline search end to end, less the debounce: median / p95 ms (${counter.searches.length})`,
          `${percentile(counter.searches, 0.5).toFixed(1)} / ${searchP95.toFixed(1)}`, 'p95 <= 50', searchP95 <= 50);
        const scanP95 = percentile(counter.scans, 0.95);
        // In order: whether the slow ones come with the bill's length or anywhere.
        console.error(`scan to line, each in order, ms: ${counter.scans.map((ms) => ms.toFixed(0)).join(' ')}`);
        figure(`Offline scan to line: median / p95 ms (${counter.scans.length})`,
          `${percentile(counter.scans, 0.5).toFixed(1)} / ${scanP95.toFixed(1)}`, 'p95 <= 60', scanP95 <= 60);
        figure('Upload of 50 queued sales, s', counter.uploadSeconds.toFixed(2), '<= 3', counter.uploadSeconds <= 3);
      } catch (failure) {
        console.error('counter figures failed:', failure);
        figure('Offline search end to end, scan to line, upload of 50 sales', 'error', '', false);
      }
    } finally {
      await terminal.stop();
    }
    const cacheFile = path.join(dataDirectory(home), 'tavorin_offline.db');
    if (downloadSeconds !== null) {
      const bootstrap = await serviceBootstrap(service.apiBaseUrl);
      const inserts = await directInserts(cacheFile, bootstrap.pages, workspace.org_id, workspace.module_code);
      const yardstick = bootstrap.seconds + inserts;
      figure('First download yardstick: service + direct inserts, s', `${bootstrap.seconds.toFixed(1)} + ${inserts.toFixed(1)}`, '(yardstick)', true);
      figure('First download, 120,000 records, s', downloadSeconds.toFixed(1), '<= 20, <= 2.5 x yardstick',
        downloadSeconds <= 20 && downloadSeconds <= 2.5 * yardstick);
    }
    if (searches.length) {
      const directTimes = perSearch(searches, timedDirectly(cacheFile, searches.flat()));
      const bridgeP95 = percentile(bridgeTimes, 0.95);
      const directP95 = percentile(directTimes, 0.95);
      // Which texts set the figure: each text's own times, in the log beside the table.
      SEARCH_TEXTS.forEach((text, index) => {
        const ofText = (times) => times.filter((_, search) => search % SEARCH_TEXTS.length === index);
        const summary = (times) => `${percentile(ofText(times), 0.5).toFixed(2)} / ${percentile(ofText(times), 0.95).toFixed(2)}`;
        console.error(`offline search "${text}": bridge ${summary(bridgeTimes)}, direct ${summary(directTimes)} ms (median / p95)`);
      });
      figure('Offline search, direct SQLite: median / p95 ms', `${percentile(directTimes, 0.5).toFixed(2)} / ${directP95.toFixed(2)}`, '(yardstick)', true);
      figure('Offline search through the bridge: median / p95 ms', `${percentile(bridgeTimes, 0.5).toFixed(2)} / ${bridgeP95.toFixed(2)}`,
        'p95 <= 10, <= 2 x direct', bridgeP95 <= 10 && bridgeP95 <= 2 * directP95);
    }
    fs.rmSync(home, { recursive: true, force: true });
  } finally {
    await service?.stop();
    await display.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
