// The bill's lines as a grid: numbers the cashier may change are inputs, amounts come from the
// bill arithmetic, and the discount column's header chooses how line discounts are read.
import { memo, useCallback } from 'react';
import Card from '@mui/material/Card';
import CircularProgress from '@mui/material/CircularProgress';
import IconButton from '@mui/material/IconButton';
import MenuItem from '@mui/material/MenuItem';
import Select from '@mui/material/Select';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableContainer from '@mui/material/TableContainer';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import DeleteOutlined from '@mui/icons-material/DeleteOutlined';
import { groupedAmountText as amountText } from '../../money/amountText';
import type { EditableLineField } from '../controller/cartEdits';
import type { CartLine, DiscountMode } from '../../money/cartLine';
import { lineValues } from '../../money/lineValues';
import type { BillingController } from '../controller/useBillingController';
import { keyTarget } from '../keys/keyTargets';
import { NumberCell } from './NumberCell';

export interface CartGridColumn {
  id: string;
  header: string;
  /** Px; none takes what is left. */
  width?: number;
  align: 'left' | 'center';
  /** Text that wraps rather than widening the grid. */
  wrap?: boolean;
}

/** What the grid takes from the billing controller. */
export const CART_GRID_KEYS = ['cart', 'setCart', 'updateRow', 'tableDiscountMode', 'setTableDiscountMode'] as const satisfies readonly (keyof BillingController)[];

export type CartGridProps = Pick<BillingController, typeof CART_GRID_KEYS[number]> & {
  columns: CartGridColumn[];
  numberWidth: number;
  actionWidth: number;
  /** Fixed widths on the universal screen; the garment grid sizes itself. */
  fixedLayout: boolean;
  /** Shown instead of the lines while the columns are not known yet. */
  loading?: boolean;
  /** The text of a column that is neither an input nor an amount. */
  fieldText: (line: CartLine, id: string) => string;
  /** The line the keys act on. */
  selectedLineId?: string | null;
  onSelectLine?: (lineId: string) => void;
};

const SLATE = '#1e293b';
// Wraps between words; a word longer than the cell still breaks rather than widening the grid.
const wrapSx = { whiteSpace: 'normal', overflowWrap: 'break-word', wordBreak: 'break-word' } as const;
const cellSx = {
  py: 0.5, px: 0.75, borderRight: '1px solid #e2e8f0', whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis',
  fontSize: { xs: '0.72rem', lg: '0.75rem' },
};
const inputSx = {
  height: 28, width: '100%', fontSize: '0.8rem', bgcolor: '#f8fafc', border: '1px solid #e2e8f0', borderRadius: 1,
  '&:hover': { borderColor: '#cbd5e1' }, '&.Mui-focused': { borderColor: '#0ea5e9' }, '& input': { textAlign: 'center', p: 0 },
};

/** The line field each editable column writes. */
const INPUT_FIELDS: Record<string, EditableLineField> = {
  qty: 'qty', mrp: 'mrp', rate: 'rate', discount: 'discountValue', gstPercent: 'taxRate',
};

function inputValue(line: CartLine, field: EditableLineField): number {
  // A line restored from a saved bill may lack its MRP.
  return field === 'mrp' ? (line.mrp ?? 0) : line[field];
}

interface CartRowProps {
  line: CartLine;
  index: number;
  columns: CartGridColumn[];
  tableDiscountMode: DiscountMode;
  fieldText: (line: CartLine, id: string) => string;
  selected: boolean;
  onSelectLine?: (lineId: string) => void;
  updateRow: BillingController['updateRow'];
  removeLine: (lineId: string) => void;
}

// One line of the grid. Kept apart and memoised: a scan or an edit redraws the lines it changed,
// not the whole bill, which on a long bill and a software-rendered counter is most of the time.
const CartRow = memo(function CartRow({ line, index, columns, tableDiscountMode, fieldText, selected, onSelectLine, updateRow, removeLine }: CartRowProps) {
  // The line's amounts once for the row, not once for each of its cells.
  const values = lineValues(line, tableDiscountMode);
  const cellText = (id: string) => {
    switch (id) {
      case 'salePrice': return amountText(line.rate);
      case 'netTotal': return amountText(values.net);
      case 'gstAmount': return amountText(values.tax);
      case 'netRate': return amountText(values.netRate);
      default: return fieldText(line, id);
    }
  };
  return (
    <TableRow hover selected={selected} aria-selected={selected} onClick={() => onSelectLine?.(line.id)}>
      <TableCell align="center" sx={cellSx}>{index + 1}</TableCell>
      {columns.map((column) => {
        const field = INPUT_FIELDS[column.id];
        return (
          <TableCell key={column.id} align={column.align}
            sx={{ ...cellSx, ...(column.wrap ? wrapSx : {}), fontWeight: column.id === 'netTotal' ? 'bold' : undefined }}>
            {field ? (
              <NumberCell sx={inputSx} value={inputValue(line, field)} label={`${column.header} of line ${index + 1}`}
                htmlProps={field === 'qty' ? keyTarget(`quantity-${line.id}`) : undefined}
                onCommit={(typed) => updateRow(line.id, field, typed)} />
            ) : cellText(column.id)}
          </TableCell>
        );
      })}
      <TableCell align="center" sx={cellSx}>
        <IconButton size="small" color="error" aria-label={`Remove line ${index + 1}`}
          onClick={() => removeLine(line.id)}>
          <DeleteOutlined fontSize="small" />
        </IconButton>
      </TableCell>
    </TableRow>
  );
});

export function CartGrid(props: CartGridProps) {
  const { cart, columns, tableDiscountMode, setCart } = props;
  const removeLine = useCallback((lineId: string) => setCart((lines) => lines.filter((other) => other.id !== lineId)), [setCart]);

  return (
    <Card sx={{ border: '1px solid #cbd5e1', boxShadow: 'none' }}>
      <TableContainer sx={{ overflowX: 'auto', maxHeight: '60vh' }}>
        <Table stickyHeader size="small" sx={{ width: '100%', tableLayout: props.fixedLayout ? 'fixed' : 'auto' }}>
          <TableHead>
            <TableRow>
              <TableCell align="center" sx={{ ...headSx, width: props.numberWidth }}>Sno.</TableCell>
              {columns.map((column) => (
                // Auto-sized columns still keep their preferred width: a squeezed amount cell hides digits.
                <TableCell key={column.id} align={column.align}
                  sx={{ ...headSx, width: column.width, minWidth: props.fixedLayout ? undefined : column.width }}>
                  {column.id === 'discount' ? (
                    <Select variant="standard" disableUnderline value={tableDiscountMode} inputProps={{ 'aria-label': 'Line discount mode' }}
                      onChange={(event) => props.setTableDiscountMode(event.target.value as DiscountMode)}
                      sx={{ color: 'common.white', fontWeight: 'bold', fontSize: 'inherit', '& .MuiSvgIcon-root': { color: 'common.white' } }}>
                      <MenuItem value="percent">Disc %</MenuItem>
                      <MenuItem value="amount">Disc Amt</MenuItem>
                    </Select>
                  ) : column.header}
                </TableCell>
              ))}
              <TableCell align="center" sx={{ ...headSx, width: props.actionWidth }}>Act</TableCell>
            </TableRow>
          </TableHead>
          <TableBody>
            {props.loading ? (
              <TableRow>
                <TableCell colSpan={columns.length + 2} align="center"><CircularProgress size={24} /></TableCell>
              </TableRow>
            ) : cart.map((line, index) => (
              <CartRow key={line.id} line={line} index={index} columns={columns} tableDiscountMode={tableDiscountMode}
                fieldText={props.fieldText} selected={line.id === props.selectedLineId} onSelectLine={props.onSelectLine}
                updateRow={props.updateRow} removeLine={removeLine} />
            ))}
          </TableBody>
        </Table>
      </TableContainer>
    </Card>
  );
}

const headSx = { bgcolor: SLATE, color: 'common.white', fontWeight: 'bold', py: 1, px: 0.75, fontSize: { xs: '0.72rem', lg: '0.75rem' }, whiteSpace: 'nowrap' };
