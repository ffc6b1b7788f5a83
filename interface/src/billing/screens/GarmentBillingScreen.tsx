// The billing screen of the garment module: ten fixed columns with size and colour on every
// line, one column choice for every workspace on this terminal, and suggestions that show
// what tells two garments apart.
import { useCallback, useMemo, useState, type HTMLAttributes } from 'react';
import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';
import { webViewSettingsArea } from '../../session/persistentSettings';
import type { TerminalServices } from '../../session/terminalServices';
import { BillingScreenLayout } from './BillingScreenLayout';
import type { CartLine } from '../../money/cartLine';
import { GARMENT_COLUMN_CHOICE_KEY, GARMENT_COLUMNS, readGarmentColumnChoice, shownGarmentColumns, toggleGarmentColumn } from './garmentColumns';
import { useBillingController, type BillingControllerOptions } from '../controller/useBillingController';

export interface GarmentBillingScreenProps {
  services?: TerminalServices;
  controllerOptions?: BillingControllerOptions;
}

const NUMBER_WIDTH = 32;
const ACTION_WIDTH = 36;

/** The line's own field; the cart line holds "-" for what the product did not say. */
function garmentFieldText(line: CartLine, id: string): string {
  const value = (line as unknown as Record<string, unknown>)[id];
  return value === undefined || value === null ? '' : String(value);
}

function GarmentSuggestion({ attributes, line }: { attributes: React.HTMLAttributes<HTMLLIElement> & { key: string }; line: CartLine }) {
  const { key, ...rest } = attributes;
  return (
    <li key={key} {...rest} style={{ borderBottom: '1px solid #f1f5f9' }}>
      <Box sx={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', width: '100%', gap: 2 }}>
        <Box>
          <Typography sx={{ fontWeight: 'bold' }}>{line.name}</Typography>
          <Typography variant="caption" sx={{ color: 'text.secondary' }}>
            {`Brand: ${line.brand} | Size: ${line.size} | Color: ${line.color} | Barcode: ${line.barcode}`}
          </Typography>
        </Box>
        <Box sx={{ textAlign: 'right' }}>
          <Typography sx={{ fontWeight: 'bold', color: 'primary.main' }}>₹{line.rate}</Typography>
          {line.mrp > line.rate && (
            <Typography variant="caption" sx={{ textDecoration: 'line-through', color: 'text.disabled' }}>₹{line.mrp}</Typography>
          )}
        </Box>
      </Box>
    </li>
  );
}

const garmentSuggestion = (attributes: HTMLAttributes<HTMLLIElement> & { key: string }, line: CartLine) => (
  <GarmentSuggestion key={attributes.key} attributes={attributes} line={line} />
);

export function GarmentBillingScreen({ services, controllerOptions }: GarmentBillingScreenProps) {
  const controller = useBillingController(services, controllerOptions);
  const [shown, setShown] = useState(() => readGarmentColumnChoice(webViewSettingsArea().getItem(GARMENT_COLUMN_CHOICE_KEY)));

  const toggle = useCallback((id: string) => {
    setShown((current) => {
      const next = toggleGarmentColumn(current, id);
      webViewSettingsArea().setItem(GARMENT_COLUMN_CHOICE_KEY, JSON.stringify(next));
      return next;
    });
  }, []);

  // The same list while the choice stands, so the grid's lines need not redraw.
  const gridColumns = useMemo(
    () => shownGarmentColumns(shown).map(({ id, header, width, align, wrap }) => ({ id, header, width, align, wrap })),
    [shown],
  );
  const columnEntries = useMemo(() => GARMENT_COLUMNS.map((column) => ({
    id: column.id, label: column.header, checked: shown.includes(column.id), locked: column.locked,
  })), [shown]);

  return (
    <BillingScreenLayout
      testId="garment-billing-screen"
      controller={controller}
      services={services}
      grid={{
        columns: gridColumns,
        numberWidth: NUMBER_WIDTH,
        actionWidth: ACTION_WIDTH,
        fixedLayout: false,
        fieldText: garmentFieldText,
      }}
      search={{
        columnEntries,
        onToggleColumn: toggle,
        addNewDisabled: false,
        renderSuggestion: garmentSuggestion,
      }}
    />
  );
}
