// The offline database file in the real per-user data directory: made with its whole schema on
// first use, filled by the first download of a workspace, and the same file, rows and all, at
// the next start.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startDisplay } from '../lib/display.mjs';
import { sqlite } from '../lib/sqlite.mjs';
import { repoRoot } from '../lib/paths.mjs';
import { clickButton, durableSettings, signIn, useWorkspace, waitForScreen, waitForSessionStored } from '../lib/screens.mjs';
import { until } from '../lib/until.mjs';
import { demoPassword, startService } from '../lib/service.mjs';
import { dataDirectory, makeHome, startTerminal } from '../lib/terminal.mjs';

/** The label of the sync status control's cache pill, once the cache counts show in it. */
async function cachePill(page) {
  const pill = await page.waitForFunction(() => {
    const text = document.querySelector('[data-testid="cache-pill"]')?.textContent ?? '';
    return /products/.test(text) && text;
  }, { timeout: 15000 });
  return pill.jsonValue();
}

/** Table, index and trigger names as the interface's schema list creates them, in order. */
function schemaNames() {
  const source = fs.readFileSync(path.join(repoRoot, 'interface', 'src', 'cache', 'schema.ts'), 'utf8');
  return [...source.matchAll(/CREATE (?:TABLE|(?:UNIQUE )?INDEX|TRIGGER) IF NOT EXISTS (\w+)/g)].map((match) => match[1]);
}

/** The file's own tables and indexes, without those SQLite makes for itself. */
// The trigram search indexes of the two catalogue tables: their tables, their lists of trigrams,
// the rows' places in name order, the rows written since, and the triggers that note those.
function searchIndexNames() {
  return ['products', 'customers'].flatMap((table) =>
    ['', '_config', '_data', '_docsize', '_idx', '_terms', '_order', '_unordered', '_insert', '_delete', '_update']
      .map((part) => `${table}_search${part}`));
}

function objectNames(file) {
  return sqlite(file, "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name").map((row) => row.name);
}

describe('offline database file', () => {
  let display;
  let service;
  let home;
  let file;
  let terminal;
  const workspace = { storeName: 'Mehta Fashion House, MG Road', moduleLabel: 'Garments & Apparel' };
  let storeId;

  before(async () => {
    display = await startDisplay();
    service = await startService();
    home = makeHome();
    file = path.join(dataDirectory(home), 'tavorin_offline.db');
  });
  after(async () => {
    await terminal?.stop();
    await service?.stop();
    await display?.stop();
    if (home) fs.rmSync(home, { recursive: true, force: true });
  });

  it('appears in the data directory with the full schema once signed in, and the first download fills it', async () => {
    const names = schemaNames();
    assert.equal(names.length, 31);
    terminal = await startTerminal({ display, home, apiBaseUrl: service.apiBaseUrl, keyring: true });
    const { page } = terminal;
    await waitForScreen(page, 'Tavorin', '/login');
    assert.equal(fs.existsSync(file), false, 'nothing opens the database before sign-in');

    await signIn(page, { email: 'cashier@demo.tavorin.test', password: demoPassword });
    await useWorkspace(page, workspace);
    await waitForScreen(page, 'Tavorin', '/billing');
    assert.doesNotMatch(await cachePill(page), /pending/);
    assert.ok(fs.existsSync(file));
    assert.deepEqual(objectNames(file), [...names, ...searchIndexNames()].sort());
    storeId = (await durableSettings(page)).active_store_id;
    const [{ products }] = sqlite(file, `SELECT COUNT(*) AS products FROM products WHERE org_id = '${storeId}' AND module_code = 'POS_GARMENT'`);
    assert.ok(products > 100, `the garment catalogue is cached (${products} products)`);
    assert.deepEqual(sqlite(file, 'SELECT series FROM invoice_pool ORDER BY series').map((row) => row.series), ['credit_note', 'invoice'],
      'a range of invoice numbers and one of credit note numbers are held');
    // The shift opened for billing goes up first, so that the next start counts only the rows written meanwhile.
    await clickButton(page, 'Upload');
    await until('the shift\'s opening is uploaded', () => sqlite(file, "SELECT COUNT(*) AS n FROM sync_queue WHERE status = 'pending'")[0].n === 0);
    // The next start has to open on billing again.
    await waitForSessionStored(page);
    await terminal.stop();
    // Asked to end, the host closed the database: the last connection folds the WAL back in.
    assert.equal(fs.existsSync(`${file}-wal`), false, 'no write-ahead log is left open');
  });

  it('is reused by the next start: rows written meanwhile are read and kept', async () => {
    assert.ok(fs.existsSync(file), 'made by the first start');
    const { ino } = fs.statSync(file);
    const queued = (id, orgId, status = 'pending') =>
      `('${id}', 'sale.final', '${JSON.stringify({ orgId, moduleCode: 'POS_GARMENT' })}', '${status}', '2026-01-05T10:00:00.000Z')`;
    execFileSync('sqlite3', [file, `
      INSERT INTO sync_meta (key, value) VALUES ('e2e_marker', 'kept');
      INSERT INTO sync_queue (id, op_type, payload, status, created_at) VALUES
        ${queued('q-1', storeId)}, ${queued('q-2', storeId)}, ${queued('q-3', storeId, 'failed')}, ${queued('q-4', 'store-99')};
    `]);

    terminal = await startTerminal({ display, home, apiBaseUrl: service.apiBaseUrl, keyring: true });
    await waitForScreen(terminal.page, 'Tavorin', '/billing');
    // The pending ones of this workspace; the failed one and the other store's are not counted.
    await terminal.page.waitForFunction(() => /· 2 pending$/.test(document.querySelector('[data-testid="cache-pill"]')?.textContent ?? ''),
      { timeout: 15000 });
    assert.match(await cachePill(terminal.page), /· 2 pending$/);
    await terminal.stop();

    assert.equal(fs.statSync(file).ino, ino, 'the same file, not a new one');
    assert.deepEqual(sqlite(file, "SELECT value FROM sync_meta WHERE key = 'e2e_marker'"), [{ value: 'kept' }]);
    assert.deepEqual(objectNames(file), [...schemaNames(), ...searchIndexNames()].sort());
  });
});
