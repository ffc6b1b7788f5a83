// The bill's lines as a grid: numbers the cashier may change are inputs, amounts come from the
// bill arithmetic, and the discount column's header chooses how line discounts are read.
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

export type CartGridProps = Pick<BillingController, 'cart' | 'setCart' | 'updateRow' | 'tableDiscountMode' | 'setTableDiscountMode'> & {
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

export function CartGrid(props: CartGridProps) {
  const { cart, columns, tableDiscountMode } = props;
  const cellText = (line: CartLine, id: string) => {
    const values = lineValues(line, tableDiscountMode);
    switch (id) {
      case 'salePrice': return amountText(line.rate);
      case 'netTotal': return amountText(values.net);
      case 'gstAmount': return amountText(values.tax);
      case 'netRate': return amountText(values.netRate);
      default: return props.fieldText(line, id);
    }
  };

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
              <TableRow key={line.id} hover selected={line.id === props.selectedLineId} aria-selected={line.id === props.selectedLineId}
                onClick={() => props.onSelectLine?.(line.id)}>
                <TableCell align="center" sx={cellSx}>{index + 1}</TableCell>
                {columns.map((column) => {
                  const field = INPUT_FIELDS[column.id];
                  return (
                    <TableCell key={column.id} align={column.align}
                      sx={{ ...cellSx, ...(column.wrap ? wrapSx : {}), fontWeight: column.id === 'netTotal' ? 'bold' : undefined }}>
                      {field ? (
                        <NumberCell sx={inputSx} value={inputValue(line, field)} label={`${column.header} of line ${index + 1}`}
                          htmlProps={field === 'qty' ? keyTarget(`quantity-${line.id}`) : undefined}
                          onCommit={(typed) => props.updateRow(line.id, field, typed)} />
                      ) : cellText(line, column.id)}
                    </TableCell>
                  );
                })}
                <TableCell align="center" sx={cellSx}>
                  <IconButton size="small" color="error" aria-label={`Remove line ${index + 1}`}
                    onClick={() => props.setCart(cart.filter((other) => other.id !== line.id))}>
                    <DeleteOutlined fontSize="small" />
                  </IconButton>
                </TableCell>
              </TableRow>
            ))}
          </TableBody>
        </Table>
      </TableContainer>
    </Card>
  );
}

const headSx = { bgcolor: SLATE, color: 'common.white', fontWeight: 'bold', py: 1, px: 0.75, fontSize: { xs: '0.72rem', lg: '0.75rem' }, whiteSpace: 'nowrap' };
