// The counter's shift on the billing screen: cash in and out of the drawer asks for the
// opening cash first when this terminal has no shift open in the store.
import { useCallback, useState } from 'react';
import { platform as terminalPlatform, type Platform } from '../platform';
import { failureMessage } from '../session/failureMessage';
import { getOrCreateDeviceId, readSession } from '../session/sessionStore';
import type { CashMovementKind } from './shiftRecords';
import { openShift, openShiftOf, recordCashMovement, type Shift } from './shiftStore';

export type ShiftDialog = 'opening' | 'cashMovement' | null;
type Notify = (message: string, severity: 'success' | 'error') => void;

function text(value: unknown): string {
  return typeof value === 'string' || typeof value === 'number' ? String(value) : '';
}

export function useCounterShift(notify: Notify, p: Platform = terminalPlatform()) {
  const [dialog, setDialog] = useState<ShiftDialog>(null);
  const [shift, setShift] = useState<Shift | null>(null);

  const askCashMovement = useCallback(async () => {
    try {
      const open = await openShiftOf(readSession().storeId, getOrCreateDeviceId(), p);
      setShift(open);
      setDialog(open ? 'cashMovement' : 'opening');
    } catch (failure) {
      notify(failureMessage(failure), 'error');
    }
  }, [notify, p]);

  const openNewShift = useCallback(async (openingFloat: number) => {
    const session = readSession();
    const opened = await openShift({
      orgId: session.storeId, moduleCode: session.moduleCode, deviceId: getOrCreateDeviceId(),
      cashierId: text(session.user?.id), cashierName: text(session.user?.name) || text(session.user?.email), openingFloat,
    }, p);
    setShift(opened);
    setDialog('cashMovement');
    notify('Shift opened', 'success');
  }, [notify, p]);

  const recordMovement = useCallback(async (kind: CashMovementKind, amount: number, reason: string) => {
    if (!shift) throw new Error('No shift is open on this terminal.');
    await recordCashMovement({ shiftId: shift.id, moduleCode: readSession().moduleCode, kind, amount, reason }, p);
    setDialog(null);
    notify(kind === 'in' ? 'Cash in recorded' : 'Cash out recorded', 'success');
  }, [shift, notify, p]);

  return { dialog, askCashMovement, openNewShift, recordMovement, closeDialog: useCallback(() => setDialog(null), []) };
}

export type CounterShift = ReturnType<typeof useCounterShift>;
