// What both billing screens share: the bill column (header, search bar, grid) beside the
// summary panel, the quick-add, print, reprint and return dialogs, and the one notification. A screen brings
// its controller and its columns.
import { memo, useCallback } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Snackbar from '@mui/material/Snackbar';
import { platform } from '../../platform';
import { PrintDialog } from '../../print/PrintDialog';
import type { TerminalServices } from '../../session/terminalServices';
import { BILL_HEADER_KEYS, BillHeaderCard } from './BillHeaderCard';
import { BILL_SEARCH_KEYS, BillSearchBar, type BillSearchBarProps } from './BillSearchBar';
import { BILL_SUMMARY_KEYS, BillSummaryPanel } from './BillSummaryPanel';
import { CART_GRID_KEYS, CartGrid, type CartGridProps } from './CartGrid';
import { QuickAddDialog } from '../quickAdd/QuickAddDialog';
import type { ColumnDefinition } from '../quickAdd/quickAddColumns';
import type { BillingController } from '../controller/useBillingController';
import { KeyLegendDialog } from '../keys/KeyLegendDialog';
import { useBillingKeys } from '../keys/useBillingKeys';
import { ReprintDialog } from '../reprint/ReprintDialog';
import { ReturnDialog } from '../returns/ReturnDialog';
import { DiscardBillDialog } from './DiscardBillDialog';
import { OpeningCashPanel } from '../../shift/OpeningCashPanel';
import { ShiftDesk } from '../../shift/ShiftDesk';
import { billable, useCounterShift } from '../../shift/useCounterShift';

const TOAST_MS = 3000;
const SCREEN_BACKGROUND = '#f1f5f9';

// Each column is drawn on a layer of its own. On one layer, a scan's new line and the new totals
// were repainted as one rectangle spanning both columns (about 1230 x 550 px), 30-60 ms a frame
// in software rendering; apart, the frame takes 12-17 ms. The background keeps each layer opaque:
// the engine draws subpixel text only on opaque layers.
const ownLayerSx = { willChange: 'transform', bgcolor: SCREEN_BACKGROUND } as const;

// Each part of the screen redraws only when what it shows changes: a keystroke in one field or a
// scan would otherwise redraw every field, line and button, which a software-rendered counter
// feels. Each part is handed just its own values from the controller.
const HeaderCardPart = memo(BillHeaderCard);
const SearchBarPart = memo(BillSearchBar);
const CartGridPart = memo(CartGrid);
const SummaryPart = memo(BillSummaryPanel);
const QuickAddPart = memo(QuickAddDialog);
const KeyLegendPart = memo(KeyLegendDialog);
const PrintPart = memo(PrintDialog);
const ReprintPart = memo(ReprintDialog);
const ReturnPart = memo(ReturnDialog);

function picked<T, K extends keyof T>(source: T, keys: readonly K[]): Pick<T, K> {
  const chosen = {} as Pick<T, K>;
  for (const key of keys) chosen[key] = source[key];
  return chosen;
}

export interface BillingScreenLayoutProps {
  /** Marks the screen for tests of the frame around it. */
  testId: string;
  controller: BillingController;
  grid: Pick<CartGridProps, 'columns' | 'numberWidth' | 'actionWidth' | 'fixedLayout' | 'loading' | 'fieldText'>;
  search: Pick<BillSearchBarProps, 'draftsBasePath' | 'columnEntries' | 'onToggleColumn' | 'addNewDisabled' | 'renderSuggestion'>;
  quickAddColumns?: ColumnDefinition[];
  services?: TerminalServices;
}

export function BillingScreenLayout({ testId, controller, grid, search, quickAddColumns, services }: BillingScreenLayoutProps) {
  const c = controller;
  const shift = useCounterShift(c.notify, services?.platform);
  const { askCashMovement, showReport } = shift;
  const cashInOut = useCallback(() => void askCashMovement(), [askCashMovement]);
  const shiftReport = useCallback((kind: 'x' | 'z') => void showReport(kind), [showReport]);
  const keys = useBillingKeys(c, { cashInOut, shiftReport });
  const { setIsQuickAddOpen, addToCart, catalogueLine } = c;
  const closeQuickAdd = useCallback(() => setIsQuickAddOpen(false), [setIsQuickAddOpen]);
  const addQuickAdded = useCallback((product: unknown) => addToCart(catalogueLine(product)), [addToCart, catalogueLine]);
  return (
    <Box data-testid={testId} data-shift={shift.state} sx={{ height: '100%', overflowY: 'auto', bgcolor: SCREEN_BACKGROUND, p: { xs: 1, md: 2 }, pb: 3 }}>
      {shift.state === 'none' && <OpeningCashPanel onOpenShift={shift.openNewShift} />}
      {billable(shift.state) && <Box sx={{
        display: 'grid', gap: { xs: 1, md: 2 },
        gridTemplateColumns: { xs: '1fr', lg: 'minmax(0, 1fr) max(280px, 34%)', xl: 'minmax(0, 1fr) 340px' },
      }}>
        <Box sx={{ ...ownLayerSx, display: 'flex', flexDirection: 'column', gap: 2, minWidth: 0 }}>
          <HeaderCardPart {...picked(c, BILL_HEADER_KEYS)} />
          <SearchBarPart {...picked(c, BILL_SEARCH_KEYS)} {...search} services={services} />
          <CartGridPart {...picked(c, CART_GRID_KEYS)} {...grid} selectedLineId={keys.selectedLineId} onSelectLine={keys.selectLine} />
        </Box>
        <Box sx={ownLayerSx}>
          <SummaryPart {...picked(c, BILL_SUMMARY_KEYS)} />
        </Box>
      </Box>}
      <QuickAddPart
        open={c.isQuickAddOpen}
        onClose={closeQuickAdd}
        onSuccess={addQuickAdded}
        initialBarcode={c.unknownBarcode}
        submitQuickAdd={c.submitQuickAdd}
        columnConfig={quickAddColumns}
        services={services}
      />
      <KeyLegendPart open={keys.legendOpen} onClose={keys.closeLegend} />
      <PrintPart open={c.printModalOpen} printData={c.printData} onClose={c.handleClosePrintModal} services={services}
        printStraight onPrintFailure={c.notifyNotPrinted} />
      <ReprintPart open={keys.reprintOpen} onClose={keys.closeReprint} services={services} />
      <ReturnPart open={keys.returnOpen} onClose={keys.closeReturn} services={services} onExchange={c.startExchange} />
      <DiscardBillDialog lines={c.discardQuestionLines} onAnswer={c.answerDiscardQuestion} />
      <ShiftDesk shift={shift} platform={services?.platform ?? platform()} />
      <Snackbar open={c.toast.open} autoHideDuration={c.toast.stays ? null : TOAST_MS} onClose={c.closeToast} anchorOrigin={{ vertical: 'bottom', horizontal: 'right' }}>
        <Alert severity={c.toast.severity} variant="filled" onClose={c.closeToast}>{c.toast.message}</Alert>
      </Snackbar>
    </Box>
  );
}
