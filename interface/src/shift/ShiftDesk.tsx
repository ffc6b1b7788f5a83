// The shift's dialogs on the billing screen.
import type { Platform } from '../platform';
import { CashMovementDialog } from './CashMovementDialog';
import { ShiftPrintDialog } from './ShiftPrintDialog';
import { ShiftReportDialog } from './ShiftReportDialog';
import type { CounterShift } from './useCounterShift';
import { ZReportDialog } from './ZReportDialog';

export function ShiftDesk({ shift, platform }: { shift: CounterShift; platform: Platform }) {
  const reportKind = shift.dialog === 'x' || shift.dialog === 'z' ? shift.dialog : null;
  return (
    <>
      <CashMovementDialog open={shift.dialog === 'cashMovement'} onRecord={shift.recordMovement} onClose={shift.closeDialog} />
      <ShiftReportDialog kind={reportKind} report={shift.report} onCloseShift={shift.closeShift} onClose={shift.closeDialog}
        onPrint={shift.printX} />
      <ZReportDialog zReport={shift.closedWith} onPrint={shift.printZ} onClose={shift.closeClosedReport} />
      <ShiftPrintDialog print={shift.printing} onClose={shift.closePrint} platform={platform} />
    </>
  );
}
