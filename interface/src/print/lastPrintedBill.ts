// The last bill this terminal printed, kept so that it can be printed again. It is kept with
// the workspace it was billed in: another store's bill is not this store's to reprint.
import type { PersistentSettings } from '../session/persistentSettings';
import type { PrintableBill } from './printDocument';

export const LAST_PRINTED_BILL_KEY = 'tavorin_last_printed_bill';

export interface PrintWorkspace {
  storeId: string;
  moduleCode: string;
}

interface StoredPrint extends PrintWorkspace {
  bill: PrintableBill;
}

export function rememberPrintedBill(settings: Pick<PersistentSettings, 'write'>, workspace: PrintWorkspace, bill: PrintableBill): void {
  // What is kept is the original: a copy printed from it is marked again when printed.
  const stored: StoredPrint = { storeId: workspace.storeId, moduleCode: workspace.moduleCode, bill: { ...bill, duplicate: undefined } };
  settings.write(LAST_PRINTED_BILL_KEY, JSON.stringify(stored));
}

/** The workspace's last printed bill, or null when it has none (or what is kept cannot be read). */
export function lastPrintedBill(settings: Pick<PersistentSettings, 'read'>, workspace: PrintWorkspace): PrintableBill | null {
  const text = settings.read(LAST_PRINTED_BILL_KEY);
  if (!text) return null;
  try {
    const stored = JSON.parse(text) as Partial<StoredPrint> | null;
    if (!stored || typeof stored.bill !== 'object' || stored.bill === null) return null;
    if (stored.storeId !== workspace.storeId || stored.moduleCode?.toUpperCase() !== workspace.moduleCode.toUpperCase()) return null;
    return stored.bill;
  } catch {
    return null;
  }
}

/** The copy of a bill that prints marked "DUPLICATE". */
export function duplicateOf(bill: PrintableBill): PrintableBill {
  return { ...bill, duplicate: true };
}
