// The shift's dialogs on the billing screen.
import { CashMovementDialog } from './CashMovementDialog';
import { OpeningCashDialog } from './OpeningCashDialog';
import type { CounterShift } from './useCounterShift';

export function ShiftDesk({ shift }: { shift: CounterShift }) {
  return (
    <>
      <OpeningCashDialog open={shift.dialog === 'opening'} onOpenShift={shift.openNewShift} onClose={shift.closeDialog} />
      <CashMovementDialog open={shift.dialog === 'cashMovement'} onRecord={shift.recordMovement} onClose={shift.closeDialog} />
    </>
  );
}
