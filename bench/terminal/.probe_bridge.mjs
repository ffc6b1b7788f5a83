import { startDisplay } from '../../e2e/lib/display.mjs';
import { makeHome, startTerminal } from '../../e2e/lib/terminal.mjs';
import { signInPageShows } from './cold_start.mjs';
const display = await startDisplay();
try {
  const terminal = await startTerminal({ display, home: makeHome(), apiBaseUrl: 'http://127.0.0.1:9/api' });
  const { page } = terminal;
  await signInPageShows(page);
  const out = await page.evaluate(async () => {
    const bridge = await window.__tavorinBridge;
    let id = 700000;
    let asObject = false;
    const call = (s, o, a) => new Promise((resolve) => {
      const callId = (id += 1);
      const answered = (answeredId, ok, payload) => { if (answeredId !== callId) return; bridge.answered.disconnect(answered); resolve({ ok, payload }); };
      bridge.answered.connect(answered);
      if (asObject) bridge.invokeWith(callId, s, o, a); else bridge.invoke(callId, s, o, JSON.stringify(a));
    });
    const database = 'sqlite:probe.db';
    await call('sql', 'open', { database });
    await call('sql', 'execute', { database, statement: 'CREATE TABLE IF NOT EXISTS p (a TEXT, b TEXT, c TEXT, d TEXT, e TEXT, f TEXT, g TEXT, h TEXT, i REAL, j REAL, k INTEGER, l REAL, m TEXT, n TEXT, o TEXT, q TEXT, r TEXT, s TEXT, t TEXT, payload TEXT)', values: [] });
    const payload = JSON.stringify({ id: '1', variantId: '1', productId: '1', barcode: '8905000000000', name: 'Basmati Rice 1 kg #1', brand: 'Annapurna Foods', category: 'Rice & Grains', unit: 'KG', size: '1 kg', color: '', rate: 139, salePrice: 139, mrp: 159, stock: 16, gstPercent: 5, taxRate: 5, hsn: '1006', scaleCode: '', moduleData: {}, serverUpdatedAt: '2027-01-04T13:19:59.804Z', variants: [{ id: '1', barcode: '8905000000000', size: '1 kg', color: '', mrp: 159, salePrice: 139, stock: 16 }] });
    const rows = Array.from({ length: 500 }, (_, i) => [String(i), String(i), '1', 'POS', '8905000000000', 'Basmati Rice 1 kg #1', 'Annapurna Foods', 'Rice & Grains', 139, 159, 16, 5, 'KG', '1 kg', '', '1006', '', '{}', '2027-01-04', payload]);
    const timeIt = async (n, f) => { const t = performance.now(); for (let i = 0; i < n; i++) await f(); return (performance.now() - t) / n; };
    const r = {};
    r.tiny = await timeIt(20, () => call('sql', 'select', { database, statement: 'SELECT 1', values: [] }));
    r.batch500 = await timeIt(20, () => call('sql', 'executeBatch', { database, statement: 'INSERT INTO p VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)', rows }));
    const big = JSON.stringify(rows);
    r.selectBigString = await timeIt(20, () => call('sql', 'select', { database, statement: 'SELECT length(?) AS n', values: [big] }));
    r.stringifyOnly = await timeIt(20, async () => JSON.stringify({ database, statement: 'x', rows }));
    r.bytes = big.length;
    asObject = true;
    r.objTiny = await timeIt(20, () => call('sql', 'select', { database, statement: 'SELECT 1', values: [] }));
    r.objBatch500 = await timeIt(20, () => call('sql', 'executeBatch', { database, statement: 'INSERT INTO p VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)', rows }));
    {
      const t0 = performance.now();
      const answers = [];
      for (let i = 0; i < 10; i++) answers.push(call('sql', 'executeBatch', { database, statement: 'INSERT INTO p VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)', rows }));
      r.objSyncPart = (performance.now() - t0) / 10;
      await Promise.all(answers);
      r.objConcurrent = (performance.now() - t0) / 10;
    }
    r.objCount = (await call('sql', 'select', { database, statement: 'SELECT count(*) AS n FROM p', values: [] })).payload;
    asObject = false;
    for (const size of [10000, 100000, 1000000]) {
      const plain = 'x'.repeat(size);
      r['plain' + size] = await timeIt(10, () => call('sql', 'select', { database, statement: 'SELECT length(?) AS n', values: [plain] }));
    }
    const quoted = big.slice(0, 100000);
    r.quoted100000 = await timeIt(10, () => call('sql', 'select', { database, statement: 'SELECT length(?) AS n', values: [quoted] }));
    r.answer355k = await timeIt(10, () => call('sql', 'select', { database, statement: "SELECT printf('%.*c', 355000, 'x') AS n", values: [] }));
    return r;
  });
  console.log(JSON.stringify(out));
  await terminal.stop();
} finally { await display.stop(); }
