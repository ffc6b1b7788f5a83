// A garment counter ready to bill: a virtual display, the local billing service with its demo
// data, and the terminal signed in as the demo cashier on the garment billing screen.
import fs from 'node:fs';
import path from 'node:path';
import { startDisplay } from './display.mjs';
import { signIn, useWorkspace, waitForScreen } from './screens.mjs';
import { demoPassword, startService } from './service.mjs';
import { dataDirectory, makeHome, startTerminal } from './terminal.mjs';

export async function openGarmentCounter() {
  const counter = { display: null, service: null, home: null, terminal: null, offlineFile: null };
  counter.stop = async () => {
    await counter.terminal?.stop();
    await counter.service?.stop();
    await counter.display?.stop();
    if (counter.home) fs.rmSync(counter.home, { recursive: true, force: true });
  };
  try {
    counter.display = await startDisplay();
    counter.service = await startService();
    counter.home = makeHome();
    counter.offlineFile = path.join(dataDirectory(counter.home), 'tavorin_offline.db');
    counter.terminal = await startTerminal({ display: counter.display, home: counter.home, apiBaseUrl: counter.service.apiBaseUrl, keyring: true });
    const { page } = counter.terminal;
    await waitForScreen(page, 'Tavorin', '/login');
    await signIn(page, { email: 'cashier@demo.tavorin.test', password: demoPassword });
    await useWorkspace(page, { storeName: 'Mehta Fashion House, MG Road', moduleLabel: 'Garments & Apparel' });
    await waitForScreen(page, 'Tavorin', '/billing');
    return counter;
  } catch (error) {
    await counter.stop();
    throw error;
  }
}
