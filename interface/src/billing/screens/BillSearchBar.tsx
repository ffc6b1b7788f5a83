// The row above the grid: finding items by name or barcode, the saved drafts, the column
// menu and adding a product the shop has not listed yet.
import { memo, type HTMLAttributes, type ReactNode } from 'react';
import Autocomplete from '@mui/material/Autocomplete';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import CircularProgress from '@mui/material/CircularProgress';
import TextField from '@mui/material/TextField';
import Add from '@mui/icons-material/Add';
import type { TerminalServices } from '../../session/terminalServices';
import { BillingColumnsMenu, type ColumnMenuEntry } from './BillingColumnsMenu';
import type { CartLine } from '../../money/cartLine';
import { DraftsDialog } from '../drafts/DraftsDialog';
import type { SavedBill } from '../drafts/savedBillLoading';
import type { BillingController } from '../controller/useBillingController';
import { focusKeyTarget, keyTarget } from '../keys/keyTargets';

/** What the bar takes from the billing controller. */
export const BILL_SEARCH_KEYS = [
  'itemSearchInput', 'setItemSearchInput', 'productOptions', 'isSearching', 'addToCart', 'barcode', 'setBarcode',
  'handleBarcodeScan', 'handleLoadDraft', 'draftRefreshTrigger', 'handleDraftDeleted', 'addNew',
] as const satisfies readonly (keyof BillingController)[];

export type BillSearchBarProps = Pick<BillingController, typeof BILL_SEARCH_KEYS[number]> & {
  /** The drafts' sales path; the garment screen leaves the drafts button its own. */
  draftsBasePath?: string;
  columnEntries: ColumnMenuEntry[];
  onToggleColumn: (id: string) => void;
  addNewDisabled: boolean;
  /** How a suggestion is drawn; by default "{name} - {barcode}". */
  renderSuggestion?: (attributes: HTMLAttributes<HTMLLIElement> & { key: string }, line: CartLine) => ReactNode;
  services?: TerminalServices;
};

const suggestionText = (line: CartLine) => `${line.name} - ${line.barcode}`;

type ItemSearchProps = Pick<BillSearchBarProps, 'itemSearchInput' | 'setItemSearchInput' | 'productOptions' | 'isSearching'
  | 'addToCart' | 'renderSuggestion'>;

// The bar's parts redraw apart: a scan clears the barcode field without redrawing the item search,
// and a keystroke in the item search leaves the rest alone.
const ItemSearch = memo(function ItemSearch(props: ItemSearchProps) {
  return (
    <>
      <Autocomplete<CartLine>
        sx={{ flex: 1, minWidth: 220 }}
        options={props.productOptions}
        // The suggestions are the search's answer as it came; the search already matched them.
        filterOptions={(options) => options}
        getOptionLabel={suggestionText}
        // The field only finds items; a chosen one goes straight onto the bill.
        value={null}
        // The first suggestion is lit, so Enter picks it; the arrows move.
        autoHighlight
        inputValue={props.itemSearchInput}
        onInputChange={(_event, text, reason) => {
          if (reason === 'input' || reason === 'clear') props.setItemSearchInput(text);
        }}
        onChange={(_event, line) => {
          if (!line) return;
          props.addToCart(line);
          props.setItemSearchInput('');
          focusKeyTarget('barcode');
        }}
        noOptionsText={props.isSearching ? 'Searching...' : 'Start typing to search...'}
        renderOption={props.renderSuggestion
          ? (attributes, line) => props.renderSuggestion!(attributes as HTMLAttributes<HTMLLIElement> & { key: string }, line)
          : undefined}
        renderInput={(params) => (
          <TextField {...params} size="small" placeholder="Search by item name..."
            slotProps={{ ...params.slotProps, htmlInput: { ...params.slotProps.htmlInput, ...keyTarget('itemSearch') } }} />
        )}
      />
      {props.isSearching && <CircularProgress size={24} />}
    </>
  );
});

const BarcodeField = memo(function BarcodeField(props: Pick<BillSearchBarProps, 'barcode' | 'setBarcode' | 'handleBarcodeScan'>) {
  return (
    <TextField size="small" label="#BarCode" sx={{ width: 200 }} value={props.barcode} autoFocus
      slotProps={{ htmlInput: keyTarget('barcode') }}
      onChange={(event) => props.setBarcode(event.target.value)}
      onKeyDown={(event) => void props.handleBarcodeScan(event)} />
  );
});

type DraftsAndColumnsProps = Pick<BillSearchBarProps, 'handleLoadDraft' | 'draftRefreshTrigger' | 'draftsBasePath'
  | 'handleDraftDeleted' | 'services' | 'columnEntries' | 'onToggleColumn'>;

const DraftsAndColumns = memo(function DraftsAndColumns(props: DraftsAndColumnsProps) {
  return (
    <>
      <DraftsDialog
        // A draft from either list carries what a saved bill carries; only the customer's type is narrower.
        onSelectDraft={(draft) => props.handleLoadDraft(draft as SavedBill)}
        refreshTrigger={props.draftRefreshTrigger}
        apiBasePath={props.draftsBasePath}
        onDraftDeleted={props.handleDraftDeleted}
        services={props.services}
      />
      <BillingColumnsMenu entries={props.columnEntries} onToggle={props.onToggleColumn} />
    </>
  );
});

export function BillSearchBar(props: BillSearchBarProps) {
  return (
    <Card sx={{ p: 1, boxShadow: 'none', border: '1px solid #e2e8f0', display: 'flex', flexWrap: 'wrap', gap: 1, alignItems: 'center' }}>
      <ItemSearch itemSearchInput={props.itemSearchInput} setItemSearchInput={props.setItemSearchInput}
        productOptions={props.productOptions} isSearching={props.isSearching} addToCart={props.addToCart}
        renderSuggestion={props.renderSuggestion} />
      <BarcodeField barcode={props.barcode} setBarcode={props.setBarcode} handleBarcodeScan={props.handleBarcodeScan} />
      <DraftsAndColumns handleLoadDraft={props.handleLoadDraft} draftRefreshTrigger={props.draftRefreshTrigger}
        draftsBasePath={props.draftsBasePath} handleDraftDeleted={props.handleDraftDeleted} services={props.services}
        columnEntries={props.columnEntries} onToggleColumn={props.onToggleColumn} />
      <Box>
        <Button variant="contained" color="primary" startIcon={<Add />} sx={{ whiteSpace: 'nowrap' }} disabled={props.addNewDisabled}
          onClick={props.addNew}>
          Add New
        </Button>
      </Box>
    </Card>
  );
}
