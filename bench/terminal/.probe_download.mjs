// scratch probe (not committed): first download into a fresh home, copy of the cache kept.
import fs from 'node:fs';
import path from 'node:path';
import { startDisplay } from '../../e2e/lib/display.mjs';
import { bridgeCall, fill } from '../../e2e/lib/screens.mjs';
import { demoPassword, startService } from '../../e2e/lib/service.mjs';
import { dataDirectory, makeHome, startTerminal } from '../../e2e/lib/terminal.mjs';
import { signInPageShows } from './cold_start.mjs';
const keep = process.argv[2];
const display = await startDisplay();
const service = await startService({}, { seed: 'scale' });
console.log('service', service.apiBaseUrl);
try {
  for (let run = 0; run < Number(process.argv[3] ?? 1); run++) {
    const home = makeHome();
    const terminal = await startTerminal({ display, home, apiBaseUrl: service.apiBaseUrl });
    const { page } = terminal;
    page.on('console', (m) => { if (/download|phase/i.test(m.text())) console.log('console:', m.text()); });
    await signInPageShows(page);
    await fill(page, 'Email', 'scale@bench.tavorin.test');
    await fill(page, 'Password', demoPassword);
    const started = performance.now();
    await page.keyboard.press('Enter');
    for (;;) {
      const where = await page.evaluate(() => location.pathname);
      if (where === '/billing') {
        const a = await bridgeCall(page, 'sql', 'select', { database: 'sqlite:tavorin_offline.db', statement: 'SELECT (SELECT COUNT(*) FROM products) + (SELECT COUNT(*) FROM customers) AS n', values: [] });
        if (a.ok && a.payload[0].n >= 120000) break;
      }
      await new Promise((r) => setTimeout(r, 100));
    }
    console.log('download s', ((performance.now() - started) / 1000).toFixed(2), JSON.stringify(await page.evaluate(() => window.__dl)));
    await terminal.stop();
    if (keep) fs.copyFileSync(path.join(dataDirectory(home), 'tavorin_offline.db'), keep);
    fs.rmSync(home, { recursive: true, force: true });
  }
} finally { await service.stop(); await display.stop(); }
