import { startDisplay } from '../../e2e/lib/display.mjs';
import { makeHome, startTerminal } from '../../e2e/lib/terminal.mjs';
const display = await startDisplay();
try {
  const terminal = await startTerminal({ display, home: makeHome(), apiBaseUrl: 'http://127.0.0.1:9/api' });
  await new Promise((r) => setTimeout(r, 2000));
  console.log(await display.run('xdotool', 'search', '--onlyvisible', '--name', '.').catch((e) => 'err ' + e.message));
  console.log(await display.run('xwininfo', '-root', '-tree').catch((e) => 'err ' + e.message));
  const ids = (await display.run('xdotool', 'search', '--onlyvisible', '--name', '.').catch(() => '')).split('\n').filter(Boolean);
  for (const id of ids) console.log(id, await display.run('xdotool', 'getwindowname', id).catch(() => '?'), await display.run('xdotool', 'getwindowgeometry', id).catch(() => '?'));
  await display.run('xdotool', 'windowfocus', '--sync', ids[0]).catch((e) => console.log('focus err', e.message));
  await display.run('xdotool', 'key', '--delay', '50', 'a', 'b');
  await new Promise((r) => setTimeout(r, 500));
  console.log('value', await terminal.page.evaluate(() => document.querySelector('input')?.value));
  await terminal.stop();
} finally { await display.stop(); }
