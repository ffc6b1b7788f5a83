// scratch probe (not committed): the interface's searchRows on a cache file, timed per statement in Python's sqlite3.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import readline from 'node:readline';
import { catalogueTexts } from './catalogueTexts.mjs';
const [file, seedArg, only] = process.argv.slice(2);
const interfaceDir = path.resolve('../../interface');
const ts = createRequire(path.join(interfaceDir, 'package.json'))('typescript');
const source = fs.readFileSync(path.join(interfaceDir, 'src/cache/searchIndex.ts'), 'utf8');
const { outputText } = ts.transpileModule(source, { compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 } });
const mod = await import(`data:text/javascript;base64,${Buffer.from(outputText).toString('base64')}`);
const py = spawn('python3', ['/tmp/i24probe/sqlserver.py', file], { stdio: ['pipe', 'pipe', 'inherit'] });
const lines = readline.createInterface({ input: py.stdout });
const waiting = [];
lines.on('line', (l) => waiting.shift()(JSON.parse(l)));
const ask = (statement, values) => new Promise((res) => { waiting.push(res); py.stdin.write(JSON.stringify({ statement, values }) + '\n'); });
let spent = 0;
const db = { async select(statement, values = []) { const a = await ask(statement, values); if (!a.ok) throw new Error(a.error); spent += a.ms; return a.rows; } };
const products = JSON.parse(execFileSync('sqlite3', ['-json', file, 'SELECT name, brand, category, barcode FROM products'], { maxBuffer: 1 << 29 }).toString());
const [ws] = await db.select('SELECT org_id, module_code FROM products LIMIT 1');
const texts = catalogueTexts(products, Number(seedArg ?? 1), 30);
const pct = (a, p) => { const s = [...a].sort((x, y) => x - y); return s[Math.min(s.length - 1, Math.ceil(p * s.length) - 1)]; };
for (const [kind, list] of Object.entries(texts)) {
  if (only && kind !== only) continue;
  const times = [];
  for (const text of list) {
    spent = 0;
    await mod.searchRows(db, mod.PRODUCT_SEARCH, true, ws.org_id, ws.module_code, text, 25);
    times.push({ text, ms: spent });
  }
  const ms = times.map((t) => t.ms);
  const worst = [...times].sort((a, b) => b.ms - a.ms).slice(0, 4).map((t) => `${JSON.stringify(t.text)} ${t.ms.toFixed(1)}`).join(', ');
  console.log(`${kind.padEnd(18)} median ${pct(ms, 0.5).toFixed(1)} p95 ${pct(ms, 0.95).toFixed(1)} max ${Math.max(...ms).toFixed(1)}  | ${worst}`);
}
py.stdin.end();
