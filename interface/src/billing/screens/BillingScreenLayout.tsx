// What both billing screens share: the bill column (header, search bar, grid) beside the
// summary panel, the quick-add, print and reprint dialogs, and the one notification. A screen brings
// its controller and its columns.
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Snackbar from '@mui/material/Snackbar';
import { PrintDialog } from '../../print/PrintDialog';
import type { TerminalServices } from '../../session/terminalServices';
import { BillHeaderCard } from './BillHeaderCard';
import { BillSearchBar, type BillSearchBarProps } from './BillSearchBar';
import { BillSummaryPanel } from './BillSummaryPanel';
import { CartGrid, type CartGridProps } from './CartGrid';
import { QuickAddDialog } from '../quickAdd/QuickAddDialog';
import type { ColumnDefinition } from '../quickAdd/quickAddColumns';
import type { BillingController } from '../controller/useBillingController';
import { KeyLegendDialog } from '../keys/KeyLegendDialog';
import { useBillingKeys } from '../keys/useBillingKeys';
import { ReprintDialog } from '../reprint/ReprintDialog';

const TOAST_MS = 3000;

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
  const keys = useBillingKeys(c);
  return (
    <Box data-testid={testId} sx={{ height: '100%', overflowY: 'auto', bgcolor: '#f1f5f9', p: { xs: 1, md: 2 }, pb: 3 }}>
      <Box sx={{
        display: 'grid', gap: { xs: 1, md: 2 },
        gridTemplateColumns: { xs: '1fr', lg: 'minmax(0, 1fr) max(280px, 34%)', xl: 'minmax(0, 1fr) 340px' },
      }}>
        <Box sx={{ display: 'flex', flexDirection: 'column', gap: 2, minWidth: 0 }}>
          <BillHeaderCard {...c} />
          <BillSearchBar {...c} {...search} services={services} />
          <CartGrid {...c} {...grid} selectedLineId={keys.selectedLineId} onSelectLine={keys.selectLine} />
        </Box>
        <Box>
          <BillSummaryPanel {...c} />
        </Box>
      </Box>
      <QuickAddDialog
        open={c.isQuickAddOpen}
        onClose={() => c.setIsQuickAddOpen(false)}
        onSuccess={(product) => {
          c.addToCart(c.catalogueLine(product));
        }}
        initialBarcode={c.unknownBarcode}
        submitQuickAdd={c.submitQuickAdd}
        columnConfig={quickAddColumns}
        services={services}
      />
      <KeyLegendDialog open={keys.legendOpen} onClose={keys.closeLegend} />
      <PrintDialog open={c.printModalOpen} printData={c.printData} onClose={c.handleClosePrintModal} services={services} />
      <ReprintDialog open={keys.reprintOpen} onClose={keys.closeReprint} services={services} />
      <Snackbar open={c.toast.open} autoHideDuration={TOAST_MS} onClose={c.closeToast} anchorOrigin={{ vertical: 'bottom', horizontal: 'right' }}>
        <Alert severity={c.toast.severity} variant="filled" onClose={c.closeToast}>{c.toast.message}</Alert>
      </Snackbar>
    </Box>
  );
}
