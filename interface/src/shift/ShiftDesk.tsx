// The shift's dialogs on the billing screen.
import { CashMovementDialog } from './CashMovementDialog';
import { ShiftReportDialog } from './ShiftReportDialog';
import type { CounterShift } from './useCounterShift';
import { ZReportDialog } from './ZReportDialog';

export function ShiftDesk({ shift }: { shift: CounterShift }) {
  const reportKind = shift.dialog === 'x' || shift.dialog === 'z' ? shift.dialog : null;
  return (
    <>
      <CashMovementDialog open={shift.dialog === 'cashMovement'} onRecord={shift.recordMovement} onClose={shift.closeDialog} />
      <ShiftReportDialog kind={reportKind} report={shift.report} onCloseShift={shift.closeShift} onClose={shift.closeDialog} />
      <ZReportDialog zReport={shift.closedWith} onClose={shift.closeClosedReport} />
    </>
  );
}
