import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { forgetOpenedDatabases, openDatabase } from '../cache/localDatabase';
import { startNetworkPrinterListener, type NetworkPrinterListener } from '../platform/testing/networkPrinterListener';
import { createRawPrinterStandIn } from '../platform/testing/rawPrinterStandIn';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { NO_DRAWER_PRINTER, openCashDrawer } from './cashDrawer';
import { networkPrinterName, RECEIPT_SETUPS_KEY } from './directPrinters';
import { readEscPos } from './testEscPos';
import { RECEIPT_PRINTER_KEY } from './terminalPrinters';

let printer: NetworkPrinterListener;
beforeAll(async () => { printer = await startNetworkPrinterListener(); });
afterAll(() => printer.close());

function settingsOf(values: Record<string, string>) {
  return { read: (key: string) => values[key] ?? '' };
}

describe('opening the cash drawer without a sale', () => {
  it('pulses the drawer pin through the direct receipt printer and logs who opened it, and when', async () => {
    forgetOpenedDatabases();
    const address = { host: printer.host, port: printer.port };
    const p = createTestPlatform({ rawPrinter: createRawPrinterStandIn(() => [address]) });
    const database = (await openDatabase(p))!;
    const name = networkPrinterName(address);
    await openCashDrawer(p, settingsOf({ [RECEIPT_PRINTER_KEY]: name, [RECEIPT_SETUPS_KEY]: JSON.stringify({ [name]: { drawerPin: 5 } }) }), database,
      { userId: '7', userName: 'Priya Sharma', storeId: '3' });

    const [job] = await printer.jobsReceived(1);
    expect(readEscPos(job)).toEqual([{ kind: 'pulse', pin: 5 }]);
    expect(await database.select('SELECT opened_at, user_id, user_name, store_id, printer FROM drawer_openings')).toEqual([
      { opened_at: '2026-01-01T00:00:00.000Z', user_id: '7', user_name: 'Priya Sharma', store_id: '3', printer: name },
    ]);
  });

  it('refuses without a direct receipt printer and logs nothing', async () => {
    forgetOpenedDatabases();
    const p = createTestPlatform({ rawPrinter: createRawPrinterStandIn(() => [], ['Counter_Roll']) });
    const database = (await openDatabase(p))!;
    const opener = { userId: '7', userName: 'Priya', storeId: '3' };
    for (const values of [{}, { [RECEIPT_PRINTER_KEY]: 'Counter_Roll' }] as Record<string, string>[]) {
      await expect(openCashDrawer(p, settingsOf(values), database, opener)).rejects.toThrow(NO_DRAWER_PRINTER);
    }
    expect(await database.select('SELECT COUNT(*) AS n FROM drawer_openings')).toEqual([{ n: 0 }]);
  });
});
