// Opening the cash drawer without a sale: a pulse through the receipt printer it hangs on, and
// a local record of who opened it and when, so the owner can count the openings against sales.
import type { LocalDatabase } from '../cache/localDatabase';
import { timeStamp } from '../cache/timeStamp';
import type { Platform } from '../platform';
import type { PersistentSettings } from '../session/persistentSettings';
import { rawTargetOf, receiptSetupOf } from './directPrinters';
import { escPosDrawerPulse } from './escposReceipt';
import { RECEIPT_PRINTER_KEY } from './terminalPrinters';

export const NO_DRAWER_PRINTER = 'The cash drawer opens through a direct (ESC/POS) receipt printer: choose one in the print dialog first.';

export interface DrawerOpener {
  /** Who opened it: the signed-in user's id and name. */
  userId: string;
  userName: string;
  storeId: string;
}

export async function openCashDrawer(
  p: Pick<Platform, 'rawPrinter' | 'now'>,
  settings: Pick<PersistentSettings, 'read'>,
  database: LocalDatabase | null,
  opener: DrawerOpener,
): Promise<void> {
  const printer = settings.read(RECEIPT_PRINTER_KEY);
  const setup = printer ? receiptSetupOf(settings, printer) : null;
  if (!p.rawPrinter || !setup || setup.mode !== 'direct') throw new Error(NO_DRAWER_PRINTER);
  const openedAt = timeStamp(p);
  await p.rawPrinter.send(rawTargetOf(printer), escPosDrawerPulse(setup.drawerPin));
  // Logged once it opened; a drawer that stayed shut is not an opening.
  await database?.execute(
    'INSERT INTO drawer_openings (opened_at, user_id, user_name, store_id, printer) VALUES (?, ?, ?, ?, ?)',
    [openedAt, opener.userId, opener.userName, opener.storeId, printer],
  );
}
