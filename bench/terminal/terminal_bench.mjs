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
import { startHoldingProxy } from '../../e2e/lib/holdingProxy.mjs';
import { openShiftIfAsked } from '../../e2e/lib/shift.mjs';
import { counterFigures, QUEUED_SALES, RELAY_DELAY_MS } from './counter_figures.mjs';
import { directPrintTimes } from './direct_print.mjs';
import { benchSeed, catalogueTexts } from './catalogueTexts.mjs';
import { attachedColdStartFigure, coldStartFigure, measureColdStarts, percentile, signInPageShows } from './cold_start.mjs';

const SCALE_EMAIL = 'scale@bench.tavorin.test';
const SCALE_RECORDS = 120000;
const coldStarts = Math.max(1, Number(process.argv[2] ?? 5));
const ticksPerSecond = 100;
const DATABASE = 'sqlite:tavorin_offline.db';
// Texts of each kind for the searches timed through the bridge and on the service (7 kinds: 210
// texts), and for the searches typed at the counter.
const TEXTS_PER_KIND = 30;
const TYPED_PER_KIND = 9;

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
async function scaleHeaders(apiBaseUrl) {
  const signedIn = await (await fetch(`${apiBaseUrl}/auth/login`, { method: 'POST', headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: SCALE_EMAIL, password: demoPassword }) })).json();
  return { authorization: `Bearer ${signedIn.accessToken}`, 'x-active-store-id': '1',
    'x-active-module-code': 'POS_ALL_IN_ONE', 'x-desktop-device-id': 'bench-yardstick' };
}

/** Milliseconds of each of the service's product suggestions for these texts, one at a time. */
async function serviceSuggestTimes(apiBaseUrl, texts) {
  const headers = await scaleHeaders(apiBaseUrl);
  const times = [];
  for (const text of texts) {
    const started = performance.now();
    const answer = await fetch(`${apiBaseUrl}/universal/products/suggest?query=${encodeURIComponent(text)}`, { headers });
    const body = await answer.json();
    times.push(performance.now() - started);
    if (!answer.ok || body.success !== true) throw new Error(`suggest "${text}" answered ${answer.status}`);
  }
  return times;
}

async function serviceBootstrap(apiBaseUrl) {
  const headers = await scaleHeaders(apiBaseUrl);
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

/**
 * Seconds to insert the pages' rows straight into SQLite with the terminal's schema, one
 * transaction per page, and to rebuild the search indexes after: { inserts, rebuild }.
 */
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
    // The terminal's own rebuild once the last page is in (interface/src/cache/searchIndex.ts).
    const { module: search } = await interfaceModule('cache/searchIndex.ts');
    const rebuildFile = path.join(scratch, 'rebuild.json');
    fs.writeFileSync(rebuildFile, JSON.stringify([search.PRODUCT_SEARCH, search.CUSTOMER_SEARCH].flatMap(search.numberingStatements)));
    const script = path.join(path.dirname(fileURLToPath(import.meta.url)), 'direct_inserts.py');
    const [inserts, rebuild] = execFileSync('python3', [script, cacheFile, pagesFile, path.join(scratch, 'direct.db'), rebuildFile])
      .toString().trim().split(' ').map(Number);
    return { inserts, rebuild };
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
 * Milliseconds of each statement run straight on the file by the SQLite library the host links
 * (through Python's binding of it), prepared and bound as the host does, with the page cache the
 * host gives its connection (host/src/core/SqlService.cpp). The sqlite3 shell is no stand-in: its
 * parameters are bound from a table of its own, and some statements run there several times slower.
 */
function timedDirectly(file, statements) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tavorin-bench-direct-'));
  try {
    const listed = path.join(scratch, 'statements.json');
    fs.writeFileSync(listed, JSON.stringify(statements));
    const script = path.join(path.dirname(fileURLToPath(import.meta.url)), 'direct_statements.py');
    return execFileSync('python3', [script, file, listed], { maxBuffer: 64 * 1024 * 1024 }).toString().trim().split('\n').map(Number);
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

/**
 * One row of the table. A row fails when its check fails, and also when what it measured is
 * missing or no number: a figure that was never taken is no figure within budget.
 */
function figure(name, measured, budget, pass) {
  const numbers = String(measured ?? '').match(/-?\d+(\.\d+)?/g) ?? [];
  const taken = numbers.length > 0 && numbers.every((number) => Number.isFinite(Number(number)))
    && !/NaN|undefined|error/.test(String(measured));
  console.log(['FIGURE', name, measured === '' || measured === undefined ? '(missing)' : measured, budget,
    taken && pass ? 'PASS' : 'FAIL'].join('\t'));
}

/** A row of latencies: median / p95, within budget when the p95 is at most `limit` (and `also` holds). */
function latencyFigure(name, times, limit, also = { text: '', pass: true }) {
  const p95 = times.length ? percentile(times, 0.95) : NaN;
  const median = times.length ? percentile(times, 0.5) : NaN;
  figure(`${name}: median / p95 ms (${times.length})`, `${median.toFixed(2)} / ${p95.toFixed(2)}`,
    `p95 <= ${limit}${also.text}`, p95 <= limit && also.pass);
  return p95;
}

/** The times of a list of searches grouped by the kind of their text: { kind: [ms] }. */
function byKind(kinds, times) {
  const grouped = {};
  kinds.forEach((kind, index) => (grouped[kind] ??= []).push(times[index]));
  return grouped;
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

/**
 * Proportional set size of the group in MB (shared pages split between the processes sharing
 * them); where it goes, process by process (the host, the web engine's renderer and helpers),
 * is in the log under `what`.
 */
function groupMemoryMb(group, what) {
  let kilobytes = 0;
  const shares = [];
  for (const pid of groupProcesses(group)) {
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const pss = Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
      kilobytes += pss;
      // The web engine's processes rewrite their command line into one string.
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').replaceAll('\0', ' ');
      const type = / --type=(\S+)/.exec(command)?.[1];
      shares.push(`${path.basename(command.split(' ')[0] || '?')}${type ? ` (${type})` : ''} ${(pss / 1024).toFixed(0)}`);
    } catch {
      // The process ended meanwhile.
    }
  }
  if (what) console.error(`memory, ${what}, MB (PSS) by process: ${shares.join(', ')}`);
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
  let relay;
  try {
    const seeding = performance.now();
    service = await startService({}, { seed: 'scale' });
    console.error(`scale seed written in ${((performance.now() - seeding) / 1000).toFixed(1)} s`);
    const undisturbed = await measureColdStarts(display, service.apiBaseUrl, coldStarts);
    figure(...coldStartFigure(undisturbed.seconds));
    const attached = await measureColdStarts(display, service.apiBaseUrl, coldStarts, { attached: true });
    figure(...attachedColdStartFigure(attached.seconds));

    // The terminal reaches the service through a relay: no delay for the download, 75 ms each
    // way for the scans online.
    relay = await startHoldingProxy(service.apiBaseUrl);
    const home = makeHome();
    const cacheFile = path.join(dataDirectory(home), 'tavorin_offline.db');
    // With an unlocked keyring, as on a cashier's desktop: without one the keyring's password
    // prompt (a process of some 45 MB) runs in the terminal's group and would count as its memory.
    const terminal = await startTerminal({ display, home, apiBaseUrl: relay.apiBaseUrl, keyring: true });
    const searches = []; // per search, the statements it runs
    const searchKinds = []; // per search, the kind of its text
    let bridgeTimes = [];
    let downloadSeconds = null;
    let workspace = null;
    let texts = {};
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
      // The cashier opens the shift, and the bill shows.
      await openShiftIfAsked(page);

      // Idle on the billing page with the catalogue cached.
      await new Promise((resolve) => setTimeout(resolve, 5000));
      const memory = groupMemoryMb(terminal.processGroup, 'idle on the billing page');
      figure('Host memory on the billing page, idle, MB (PSS)', memory.toFixed(0), '<= 400', memory <= 400);
      // The first seconds after a first download of the whole catalogue still carry its tail (about
      // 2% of a core, then 0 to 0.3%): they are logged, and the figure is the terminal settled.
      const window = 10;
      const cpuShare = async () => {
        const before = groupTicks(terminal.processGroup);
        const from = performance.now();
        await new Promise((resolve) => setTimeout(resolve, window * 1000));
        return ((groupTicks(terminal.processGroup) - before) / ticksPerSecond) / ((performance.now() - from) / 1000) * 100;
      };
      console.error(`CPU on the billing page just after the first download: ${(await cpuShare()).toFixed(2)} % of one core`);
      const share = await cpuShare();
      figure('Idle CPU on the billing page, % of one core', share.toFixed(2), '< 2', share < 2);

      // The texts: drawn from the cached catalogue's own rows, seeded, the seed in the table.
      const seed = benchSeed();
      const products = JSON.parse(execFileSync('sqlite3', ['-json', cacheFile, 'SELECT name, brand, category, barcode FROM products'],
        { maxBuffer: 512 * 1024 * 1024 }).toString() || '[]');
      texts = catalogueTexts(products, seed, TEXTS_PER_KIND);
      const textCount = Object.values(texts).flat().length;
      figure(`Search texts from the catalogue's words, seed ${seed} (TAVORIN_BENCH_SEED)`, String(textCount), '>= 200', textCount >= 200);
      for (const [kind, list] of Object.entries(texts)) console.error(`texts, ${kind}: ${list.map((text) => JSON.stringify(text)).join(' ')}`);

      // Offline product search: the terminal's statements through the bridge, then the same on the file.
      [workspace] = (await bridgeCall(page, 'sql', 'select', { database: DATABASE,
        statement: 'SELECT org_id, module_code FROM products LIMIT 1', values: [] })).payload;
      const statementsFor = await searchStatementsOfTheInterface(page, workspace.org_id, workspace.module_code);
      for (const [kind, list] of Object.entries(texts)) {
        for (const text of list) {
          searches.push(await statementsFor(text));
          searchKinds.push(kind);
        }
      }
      bridgeTimes = perSearch(searches, await timedThroughBridge(page, searches.flat()));

      // At the counter: scans online behind the relay, then offline searches, scans and 120 sales uploaded.
      try {
        // A text that finds nothing draws nothing new (the list keeps its hint), so there is no
        // moment to time: that kind is timed through the bridge and on the service only.
        const typed = Object.fromEntries(Object.entries(texts).filter(([kind]) => kind !== 'no match')
          .map(([kind, list]) => [kind, list.slice(0, TYPED_PER_KIND)]));
        const counter = await counterFigures(page, service, relay, typed, () => groupMemoryMb(terminal.processGroup, 'after the scans and searches'));
        console.error(`scan to line behind the relay, each in order, ms: ${counter.onlineScans.map((ms) => ms.toFixed(0)).join(' ')}`);
        latencyFigure(`Scan to line, service behind a relay adding ${RELAY_DELAY_MS} ms each way`, counter.onlineScans, 50);
        for (const [kind, times] of Object.entries(counter.searches)) {
          latencyFigure(`Offline search end to end less the debounce, ${kind}`, times, 50);
        }
        // In order: whether the slow ones come with the bill's length or anywhere.
        console.error(`scan to line, each in order, ms: ${counter.scans.map((ms) => ms.toFixed(0)).join(' ')}`);
        latencyFigure('Offline scan to line', counter.scans, 60);
        const typedCount = Object.values(counter.searches).flat().length;
        figure(`Host memory after ${counter.scans.length} scans and ${typedCount} searches, MB (PSS)`, counter.memoryMb.toFixed(0), '<= 400',
          counter.memoryMb <= 400);
        figure(`Upload of ${QUEUED_SALES} queued sales, until all are on the service's database, s`, counter.uploadSeconds.toFixed(2), '<= 6',
          counter.uploadSeconds <= 6);
      } catch (failure) {
        console.error('counter figures failed:', failure);
        figure('Scans behind the relay, searches end to end, offline scans, memory after use, upload', 'error', '', false);
      }
      try {
        const [product] = (await bridgeCall(page, 'sql', 'select', { database: 'sqlite:tavorin_offline.db',
          statement: "SELECT barcode FROM products WHERE barcode <> '' AND stock > 20 ORDER BY rowid LIMIT 1", values: [] })).payload ?? [];
        if (!product) throw new Error('no product with stock to sell');
        latencyFigure('SAVE & PRINT to the receipt at a network printer (direct, straight)', await directPrintTimes(page, product.barcode), 1000);
      } catch (failure) {
        console.error('direct print figure failed:', failure);
        figure('SAVE & PRINT to the receipt at a network printer (direct, straight)', 'error', 'p95 <= 1000', false);
      }
    } finally {
      await terminal.stop();
    }
    if (downloadSeconds !== null) {
      const bootstrap = await serviceBootstrap(service.apiBaseUrl);
      const { inserts, rebuild } = await directInserts(cacheFile, bootstrap.pages, workspace.org_id, workspace.module_code);
      const yardstick = bootstrap.seconds + inserts + rebuild;
      figure('First download yardstick: service + inserts + index rebuild, s',
        `${bootstrap.seconds.toFixed(1)} + ${inserts.toFixed(1)} + ${rebuild.toFixed(1)}`, '(yardstick)', yardstick > 0);
      figure('First download, 120,000 records, s', downloadSeconds.toFixed(1), '<= 12, <= 2 x yardstick',
        downloadSeconds <= 12 && downloadSeconds <= 2 * yardstick);
    } else {
      figure('First download, 120,000 records, s', 'error', '<= 12, <= 2 x yardstick', false);
    }
    if (searches.length) {
      const bridge = byKind(searchKinds, bridgeTimes);
      let direct = {};
      try {
        direct = byKind(searchKinds, perSearch(searches, timedDirectly(cacheFile, searches.flat())));
      } catch (failure) {
        console.error('direct search timing failed:', failure.message);
      }
      const allTexts = Object.values(texts).flat();
      for (const kind of Object.keys(bridge)) {
        const directP95 = latencyFigure(`Offline search, direct SQLite, ${kind}`, direct[kind] ?? [], 10);
        const bridgeP95 = percentile(bridge[kind], 0.95);
        // Each bridge call costs about a millisecond of its own: on a text of a millisecond or two
        // a bare ratio says nothing.
        latencyFigure(`Offline search through the bridge, ${kind}`, bridge[kind], 10,
          { text: ', <= 2 x direct + 1', pass: bridgeP95 <= 2 * directP95 + 1 });
        const dearest = searchKinds.map((searchKind, index) => ({ searchKind, text: allTexts[index], ms: bridgeTimes[index] }))
          .filter((search) => search.searchKind === kind).sort((a, b) => b.ms - a.ms).slice(0, 5);
        console.error(`dearest through the bridge, ${kind}: ${dearest.map(({ text, ms }) => `${JSON.stringify(text)} ${ms.toFixed(1)}`).join(', ')} ms`);
      }
      const suggest = byKind(searchKinds, await serviceSuggestTimes(service.apiBaseUrl, Object.values(texts).flat()));
      for (const [kind, times] of Object.entries(suggest)) latencyFigure(`Service suggest, ${kind}`, times, 15);
      const suggestTimes = Object.values(suggest).flat();
      const dearestSuggest = allTexts.map((text, index) => ({ text, ms: suggestTimes[index] })).sort((a, b) => b.ms - a.ms).slice(0, 10);
      console.error(`dearest suggestions: ${dearestSuggest.map(({ text, ms }) => `${JSON.stringify(text)} ${ms.toFixed(1)}`).join(', ')} ms`);
    } else {
      figure('Offline search through the bridge, service suggest', 'error', 'p95 <= 10, p95 <= 15', false);
    }
    fs.rmSync(home, { recursive: true, force: true });
  } finally {
    await relay?.stop();
    await service?.stop();
    await display.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
