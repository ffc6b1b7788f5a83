// The counter's shift on the billing screen: billing waits for a shift open on this terminal in
// the store (a shift left open by a power cut is found open again); cash goes in and out of the
// drawer; the X report shows the shift so far and the Z report counts the drawer and closes it,
// after which the next shift must be opened to bill again. The reports are worked out from the
// terminal's own record of its sales, so all of it works offline.
import { useCallback, useEffect, useRef, useState } from 'react';
import { hasDatabase } from '../cache/localDatabase';
import { platform as terminalPlatform, type Platform } from '../platform';
import type { OrganizationSettings } from '../print/printDocument';
import { failureMessage } from '../session/failureMessage';
import { getOrCreateDeviceId, readSession } from '../session/sessionStore';
import { loadOrganizationSettingsCache } from '../sync/referenceCaches';
import type { DrawerCount } from './drawerCount';
import { shiftDocumentsOf } from './shiftDocuments';
import { cashSlipPrint, xReportPrint, zReportPrint, type PrintedShift, type ShiftPrint } from './shiftPrint';
import type { CashMovementKind } from './shiftRecords';
import { shiftReport, type ShiftReport } from './shiftReport';
import {
  makeZReport, openShift, openShiftOf, recordCashMovement, shiftActivityOf, type Shift, type ZReportRecord,
} from './shiftStore';
import { timeStamp } from '../cache/timeStamp';

/** "checking" until the offline database has answered; "unavailable" without one (no shifts kept). */
export type ShiftState = 'checking' | 'none' | 'open' | 'unavailable';
/** The bill shows while a shift is open, and where the terminal keeps no shifts at all. */
export function billable(state: ShiftState): boolean {
  return state === 'open' || state === 'unavailable';
}

export type ShiftDialog = 'cashMovement' | 'x' | 'z' | null;
type Notify = (message: string, severity: 'success' | 'error') => void;

export const NO_OPEN_SHIFT = 'No shift is open on this terminal.';
export const REPORT_CHANGED = 'A bill or credit note came in meanwhile: check the figures and close again.';

function text(value: unknown): string {
  return typeof value === 'string' || typeof value === 'number' ? String(value) : '';
}

/** The store's settings as last cached: their GSTIN tells each bill's place of supply, offline too. */
export async function cachedOrganization(p: Platform): Promise<OrganizationSettings | null> {
  try {
    const cached = await loadOrganizationSettingsCache(undefined, undefined, { platform: p });
    return (cached?.data as OrganizationSettings | null) ?? null;
  } catch {
    return null;
  }
}

function printedShift(shift: Shift): PrintedShift {
  return { storeName: readSession().storeName, deviceId: shift.deviceId, cashierName: shift.cashierName, openedAt: shift.openedAt };
}

async function reportOf(shift: Shift, p: Platform): Promise<ShiftReport> {
  const organization = await cachedOrganization(p);
  const documents = await shiftDocumentsOf(shift, text(organization?.gstin), p);
  return shiftReport(await shiftActivityOf(shift, documents, p));
}

export function useCounterShift(notify: Notify, p: Platform = terminalPlatform()) {
  const [state, setState] = useState<ShiftState>('checking');
  const [dialog, setDialog] = useState<ShiftDialog>(null);
  const [shift, setShift] = useState<Shift | null>(null);
  const [report, setReport] = useState<ShiftReport | null>(null);
  const [closedWith, setClosedWith] = useState<ZReportRecord | null>(null);
  const [printing, setPrinting] = useState<ShiftPrint | null>(null);
  const shown = useRef<ShiftReport | null>(null);

  /** The open shift as the offline database has it now. */
  const current = useCallback(async (): Promise<Shift | null> => {
    if (!hasDatabase(p)) {
      setState('unavailable');
      return null;
    }
    const open = await openShiftOf(readSession().storeId, getOrCreateDeviceId(), p);
    setShift(open);
    setState(open ? 'open' : 'none');
    return open;
  }, [p]);

  useEffect(() => {
    current().catch((failure: unknown) => notify(failureMessage(failure), 'error'));
  }, [current, notify]);

  const askCashMovement = useCallback(async () => {
    try {
      const open = await current();
      if (open) setDialog('cashMovement');
      else notify(NO_OPEN_SHIFT, 'error');
    } catch (failure) {
      notify(failureMessage(failure), 'error');
    }
  }, [current, notify]);

  const showReport = useCallback(async (kind: 'x' | 'z') => {
    try {
      const open = await current();
      if (!open) return notify(NO_OPEN_SHIFT, 'error');
      const figures = await reportOf(open, p);
      shown.current = figures;
      setReport(figures);
      setDialog(kind);
    } catch (failure) {
      notify(failureMessage(failure), 'error');
    }
  }, [current, notify, p]);

  const openNewShift = useCallback(async (openingFloat: number) => {
    const session = readSession();
    const opened = await openShift({
      orgId: session.storeId, moduleCode: session.moduleCode, deviceId: getOrCreateDeviceId(),
      cashierId: text(session.user?.id), cashierName: text(session.user?.name) || text(session.user?.email), openingFloat,
    }, p);
    setShift(opened);
    setState('open');
    notify('Shift opened', 'success');
  }, [notify, p]);

  /** Records the movement; with `slip`, its slip goes to the printer's dialog. */
  const recordMovement = useCallback(async (kind: CashMovementKind, amount: number, reason: string, slip = false) => {
    if (!shift) throw new Error(NO_OPEN_SHIFT);
    const movement = await recordCashMovement({ shiftId: shift.id, moduleCode: readSession().moduleCode, kind, amount, reason }, p);
    setDialog(null);
    if (slip) setPrinting(cashSlipPrint(movement, printedShift(shift)));
    notify(kind === 'in' ? 'Cash in recorded' : 'Cash out recorded', 'success');
  }, [shift, notify, p]);

  /** Closes the shift with the figures as they stand now, which must be those the cashier saw. */
  const closeShift = useCallback(async (count: DrawerCount, differenceReason: string) => {
    if (!shift) throw new Error(NO_OPEN_SHIFT);
    const figures = await reportOf(shift, p);
    if (JSON.stringify(figures) !== JSON.stringify(shown.current)) {
      shown.current = figures;
      setReport(figures);
      throw new Error(REPORT_CHANGED);
    }
    const made = await makeZReport(shift, readSession().moduleCode, figures, count, differenceReason, p);
    setShift(null);
    setState('none');
    setDialog(null);
    setClosedWith(made);
    notify(`Z report ${made.zNumber} made: the shift is closed`, 'success');
  }, [shift, notify, p]);

  const printX = useCallback(() => {
    if (shift && shown.current) setPrinting(xReportPrint(shown.current, printedShift(shift), timeStamp(p)));
  }, [shift, p]);
  const printZ = useCallback(() => {
    if (closedWith) setPrinting(zReportPrint(closedWith, readSession().storeName));
  }, [closedWith]);

  return {
    state, dialog, report, closedWith, printing, askCashMovement, showReport, openNewShift, recordMovement, closeShift, printX, printZ,
    closePrint: useCallback(() => setPrinting(null), []),
    closeDialog: useCallback(() => setDialog(null), []),
    closeClosedReport: useCallback(() => setClosedWith(null), []),
  };
}

export type CounterShift = ReturnType<typeof useCounterShift>;
