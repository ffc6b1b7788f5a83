// The cash drawer's own key on the billing screens: opens the drawer without a sale through the
// terminal's direct receipt printer, logs who opened it, and says how it went.
import { openDatabase } from '../../cache/localDatabase';
import { platform } from '../../platform';
import { openCashDrawer } from '../../print/cashDrawer';
import { failureMessage } from '../../session/failureMessage';
import { createPersistentSettings, webViewSettingsArea } from '../../session/persistentSettings';
import { readSession } from '../../session/sessionStore';

export const DRAWER_OPENED = 'Cash drawer opened';

export async function openDrawerWithoutSale(notify: (message: string, severity: 'success' | 'error') => void): Promise<void> {
  const p = platform();
  const session = readSession();
  const text = (value: unknown) => (typeof value === 'string' || typeof value === 'number' ? String(value) : '');
  try {
    const database = await openDatabase(p).catch(() => null);
    await openCashDrawer(p, createPersistentSettings(webViewSettingsArea(), p.storage), database, {
      userId: text(session.user?.id),
      userName: text(session.user?.name) || text(session.user?.email),
      storeId: session.storeId,
    });
    notify(DRAWER_OPENED, 'success');
  } catch (failure) {
    notify(failureMessage(failure), 'error');
  }
}
