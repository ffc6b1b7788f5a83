import { spawn } from 'node:child_process';
import { startDisplay } from '../../e2e/lib/display.mjs';
import { makeHome, startTerminal } from '../../e2e/lib/terminal.mjs';
import { fieldValue } from '../../e2e/lib/screens.mjs';
const display = await startDisplay();
try {
  for (let i = 0; i < 3; i++) {
  const launched = Date.now();
  const typist = spawn('sh', ['-c', 'until id=$(xdotool search --onlyvisible --class app.tavorin.terminal 2>/dev/null | head -n 1) && [ -n "$id" ]; do sleep 0.02; done; exec xdotool windowfocus --sync "$id" key --delay 20 ' + Array(300).fill('a').join(' ')], { env: { ...process.env, DISPLAY: display.display }, stdio: 'ignore' });
  const terminal = await startTerminal({ display, home: makeHome(), apiBaseUrl: 'http://127.0.0.1:9/api', connectAfterMs: 7000, keyring: true });
  typist.kill();
  const mark = await terminal.page.evaluate(() => { const m = performance.getEntriesByName('tavorin:first-character', 'mark')[0]; const s = performance.getEntriesByName('tavorin:sign-in', 'mark')[0]; return { first: m ? performance.timeOrigin + m.startTime : null, signIn: s ? performance.timeOrigin + s.startTime : null, fcp: performance.timeOrigin + (performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? 0) }; });
  console.log('first char', mark.first && (mark.first - launched) / 1000, 'sign-in', (mark.signIn - launched) / 1000, 'fcp', (mark.fcp - launched) / 1000, 'value', (await terminal.page.evaluate(() => document.querySelector('input')?.value))?.length);
  await terminal.stop();
  }
} finally { await display.stop(); }
