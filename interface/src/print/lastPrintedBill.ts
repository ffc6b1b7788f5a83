// The last bill this terminal printed, kept so that it can be printed again. It is kept with
// the workspace it was billed in: another store's bill is not this store's to reprint.
import type { PersistentSettings } from '../session/persistentSettings';
import { eInvoiceOf } from './eInvoice';
import type { PrintableBill } from './printDocument';

import { LAST_PRINTED_BILL_KEY } from '../session/terminalPrintKeys';

export { LAST_PRINTED_BILL_KEY };
/** The bills this terminal printed with their IRN, newest last. */
export const E_INVOICE_PRINTS_KEY = 'tavorin_einvoice_prints';
// Far more than the B2B bills of the days in which an IRN may still arrive.
const E_INVOICE_PRINTS_KEPT = 2000;

export interface PrintWorkspace {
  storeId: string;
  moduleCode: string;
}

interface StoredPrint extends PrintWorkspace {
  bill: PrintableBill;
  /** False when the bill was saved but its print failed; absent on what earlier releases kept. */
  printed?: boolean;
}

function printKey(workspace: PrintWorkspace, bill: PrintableBill): string {
  return [workspace.storeId, workspace.moduleCode.toUpperCase(), String(bill.invoiceNumber ?? '')].join('|');
}

function eInvoicePrints(settings: Pick<PersistentSettings, 'read'>): string[] {
  try {
    const list: unknown = JSON.parse(settings.read(E_INVOICE_PRINTS_KEY) || '[]');
    return Array.isArray(list) ? list.filter((key): key is string => typeof key === 'string') : [];
  } catch {
    return [];
  }
}

export function rememberPrintedBill(settings: Pick<PersistentSettings, 'read' | 'write'>, workspace: PrintWorkspace, bill: PrintableBill): void {
  keepLastBill(settings, workspace, bill, true);
  if (eInvoiceOf(bill)) {
    const key = printKey(workspace, bill);
    const prints = eInvoicePrints(settings).filter((known) => known !== key);
    settings.write(E_INVOICE_PRINTS_KEY, JSON.stringify([...prints, key].slice(-E_INVOICE_PRINTS_KEPT)));
  }
}

function keepLastBill(settings: Pick<PersistentSettings, 'write'>, workspace: PrintWorkspace, bill: PrintableBill, printed: boolean): void {
  // What is kept is the original: a copy printed from it is marked again when printed.
  const stored: StoredPrint = { storeId: workspace.storeId, moduleCode: workspace.moduleCode, bill: { ...bill, duplicate: undefined }, printed };
  settings.write(LAST_PRINTED_BILL_KEY, JSON.stringify(stored));
}

/**
 * A saved bill whose print failed: it becomes the last bill, so that the reprint prints it,
 * as the original, not as a copy.
 */
export function rememberUnprintedBill(settings: Pick<PersistentSettings, 'write'>, workspace: PrintWorkspace, bill: PrintableBill): void {
  keepLastBill(settings, workspace, bill, false);
}

export interface LastBill {
  bill: PrintableBill;
  printed: boolean;
}

/** The workspace's last bill sent to print, or null when it has none (or what is kept cannot be read). */
export function lastBillOf(settings: Pick<PersistentSettings, 'read'>, workspace: PrintWorkspace): LastBill | null {
  const text = settings.read(LAST_PRINTED_BILL_KEY);
  if (!text) return null;
  try {
    const stored = JSON.parse(text) as Partial<StoredPrint> | null;
    if (!stored || typeof stored.bill !== 'object' || stored.bill === null) return null;
    if (stored.storeId !== workspace.storeId || stored.moduleCode?.toUpperCase() !== workspace.moduleCode.toUpperCase()) return null;
    return { bill: stored.bill, printed: stored.printed !== false };
  } catch {
    return null;
  }
}

/** The workspace's last bill sent to print, printed or not; null when it has none. */
export function lastPrintedBill(settings: Pick<PersistentSettings, 'read'>, workspace: PrintWorkspace): PrintableBill | null {
  return lastBillOf(settings, workspace)?.bill ?? null;
}

/** What the reprint prints for the last bill: a copy marked "DUPLICATE", or the original when it never printed. */
export function reprintOf(last: LastBill): PrintableBill {
  return last.printed ? duplicateOf(last.bill) : { ...last.bill, duplicate: undefined };
}

/** The copy of a bill that prints marked "DUPLICATE". */
export function duplicateOf(bill: PrintableBill): PrintableBill {
  return { ...bill, duplicate: true };
}

/**
 * A saved bill printed again. A bill whose IRN came after its first print is printed for the
 * first time as the e-invoice, so it is not marked "DUPLICATE"; every print after that is.
 */
export function savedBillCopy(settings: Pick<PersistentSettings, 'read'>, workspace: PrintWorkspace, bill: PrintableBill): PrintableBill {
  const firstWithIrn = eInvoiceOf(bill) !== null && !eInvoicePrints(settings).includes(printKey(workspace, bill));
  return firstWithIrn ? { ...bill, duplicate: undefined } : duplicateOf(bill);
}
