import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import readline from 'node:readline';
const [file] = process.argv.slice(2);
const interfaceDir = path.resolve('../../interface');
const ts = createRequire(path.join(interfaceDir, 'package.json'))('typescript');
const load = async (f) => { const { outputText } = ts.transpileModule(fs.readFileSync(path.join(interfaceDir, 'src/cache', f), 'utf8'), { compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 } }); return import(`data:text/javascript;base64,${Buffer.from(outputText).toString('base64')}`); };
const mod = await load('searchIndex.ts');
const py = spawn('python3', ['/tmp/i24probe/sqlserver.py', file], { stdio: ['pipe', 'pipe', 'inherit'] });
const lines = readline.createInterface({ input: py.stdout });
const waiting = [];
lines.on('line', (l) => waiting.shift()(JSON.parse(l)));
const ask = (statement, values = []) => new Promise((res) => { waiting.push(res); py.stdin.write(JSON.stringify({ statement, values }) + '\n'); });
const db = { async select(s, v) { const a = await ask(s, v); if (!a.ok) throw new Error(a.error + ' in ' + s); return a.rows; }, async execute(s, v) { const a = await ask(s, v); if (!a.ok) throw new Error(a.error + ' in ' + s); console.log(a.ms.toFixed(0), 'ms', s.slice(0, 80)); } };
for (const t of ['products', 'customers']) { for (const c of ['insert', 'delete', 'update']) await db.execute(`DROP TRIGGER IF EXISTS ${t}_search_${c}`); await db.execute(`DROP TABLE IF EXISTS ${t}_search`); }
console.log(await mod.prepareSearchIndexes(db));
py.stdin.end();
