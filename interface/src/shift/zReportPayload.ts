// What a Z report holds once made: the shift's figures, the drawer as counted and the
// difference, as the terminal keeps it, prints it and uploads it. Never changed afterwards.
import { drawerTally, type DrawerCount } from './drawerCount';
import type { ShiftReport } from './shiftReport';

/** The shift as the Z report names it. */
export interface ShiftHeading {
  orgId: string;
  moduleCode: string;
  shiftId: string;
  openedAt: string;
  cashierName: string;
  openingFloat: number;
}

export interface ZReportClosing extends ShiftHeading {
  closedAt: string;
  report: ShiftReport;
  count: DrawerCount;
  expectedCash: number;
  countedCash: number;
  /** Counted less expected: below 0 the drawer is short. */
  difference: number;
  differenceReason: string;
}

export function zReportClosing(shift: ShiftHeading, report: ShiftReport, count: DrawerCount, differenceReason: string, closedAt: string): ZReportClosing {
  const tally = drawerTally(report.expectedCash, count);
  // Only the pieces counted: a count the cashier left at 0 says nothing.
  const counted: DrawerCount = Object.fromEntries(Object.entries(count).filter(([, pieces]) => (pieces ?? 0) > 0));
  return {
    ...shift,
    closedAt,
    report,
    count: counted,
    expectedCash: tally.expected,
    countedCash: tally.counted,
    difference: tally.difference,
    differenceReason: differenceReason.trim(),
  };
}
