// One cell of the quick-add grid: free-text suggestion inputs, choices and numeric entries,
// each writing its field of the row.
import Autocomplete from '@mui/material/Autocomplete';
import MenuItem from '@mui/material/MenuItem';
import Select from '@mui/material/Select';
import TextField from '@mui/material/TextField';
import type { QuickAddColumn } from './quickAddColumns';
import { GST_PERCENTS, type QuickAddRow, type QuickAddTextField } from './quickAddRows';

const inputSx = { '& .MuiInputBase-root': { fontSize: '0.85rem' }, '& fieldset': { border: 'none' } };
const MAX_SHOWN = 50;
const plainSlots = (label: string) => ({ input: { disableUnderline: true }, htmlInput: { 'aria-label': label } });

/** Options containing the typed text, whatever its case; the first 50. */
export function matchingOptions(options: string[], typed: string): string[] {
  const text = typed.trim().toLowerCase();
  return (text ? options.filter((option) => option.toLowerCase().includes(text)) : options).slice(0, MAX_SHOWN);
}

interface SuggestionInputProps {
  label: string;
  value: string;
  options: string[];
  placeholder?: string;
  required?: boolean;
  onChange: (text: string) => void;
}

function SuggestionInput({ label, value, options, placeholder, required, onChange }: SuggestionInputProps) {
  return (
    <Autocomplete
      freeSolo
      disableClearable
      openOnFocus
      autoHighlight
      options={options}
      inputValue={value}
      onInputChange={(_, text) => onChange(text)}
      filterOptions={(all, state) => matchingOptions(all, state.inputValue)}
      slotProps={{ paper: { sx: { minWidth: '100%', maxWidth: 400 } } }}
      renderInput={(params) => (
        <TextField {...params} variant="standard" placeholder={placeholder} required={required} sx={inputSx}
          slotProps={{
            ...params.slotProps,
            input: { ...params.slotProps.input, disableUnderline: true },
            htmlInput: { ...params.slotProps.htmlInput, 'aria-label': label },
          }} />
      )}
    />
  );
}

export interface QuickAddCellProps {
  column: QuickAddColumn;
  row: QuickAddRow;
  rowNumber: number;
  /** The option list of the column's field, already joined with its custom values. */
  options: string[];
  onChange: (change: Partial<QuickAddRow>) => void;
}

const NUMBER_FIELDS = new Set(['qty', 'purchaseRate', 'mrp', 'saleRate']);
const TEXT_PLACEHOLDERS: Record<string, string> = { name: 'Type...', size: 'S/M/L...', color: 'Color...' };

export function QuickAddCell({ column, row, rowNumber, options, onChange }: QuickAddCellProps) {
  const label = `${column.label.replace(' *', '')} ${rowNumber}`;
  const custom = column.custom;
  if (custom || column.id === 'manufacturer' || column.id === 'sku') {
    const value = row.moduleData[column.id] ?? '';
    const setValue = (text: string) => onChange({ moduleData: { ...row.moduleData, [column.id]: text } });
    if (custom?.type === 'NUMBER' || custom?.type === 'DATE') {
      return <TextField variant="standard" type={custom.type === 'NUMBER' ? 'number' : 'date'} value={value} sx={inputSx}
        slotProps={plainSlots(label)} onChange={(event) => setValue(event.target.value)} />;
    }
    return <SuggestionInput label={label} value={value} options={options} placeholder={custom ? column.label : undefined} onChange={setValue} />;
  }
  if (column.id === 'itemType') {
    return (
      <Select variant="standard" disableUnderline value={row.itemType} sx={inputSx} inputProps={{ 'aria-label': label }}
        onChange={(event) => onChange({ itemType: event.target.value as QuickAddRow['itemType'] })}>
        <MenuItem value="GOODS">Goods</MenuItem>
        <MenuItem value="SERVICES">Services</MenuItem>
      </Select>
    );
  }
  if (column.id === 'gstPercent') {
    return (
      <Select variant="standard" disableUnderline value={row.gstPercent} sx={inputSx} inputProps={{ 'aria-label': label }}
        onChange={(event) => onChange({ gstPercent: Number(event.target.value) })}>
        {GST_PERCENTS.map((percent) => <MenuItem key={percent} value={percent}>{percent}</MenuItem>)}
      </Select>
    );
  }
  if (NUMBER_FIELDS.has(column.id)) {
    const field = column.id as 'qty' | 'purchaseRate' | 'mrp' | 'saleRate';
    return <TextField variant="standard" type="number" value={row[field]} required={field === 'saleRate'} sx={inputSx}
      slotProps={plainSlots(label)}
      onChange={(event) => onChange({ [field]: event.target.value })} />;
  }
  const field = column.id as QuickAddTextField;
  if (field === 'scaleCode') {
    return <TextField variant="standard" value={row.scaleCode} sx={inputSx} slotProps={plainSlots(label)}
      onChange={(event) => onChange({ scaleCode: event.target.value.replace(/\D/g, '').slice(0, 6) })} />;
  }
  if (field === 'barcode') {
    return <TextField variant="standard" placeholder="Auto" value={row.barcode} sx={inputSx}
      slotProps={plainSlots(label)} onChange={(event) => onChange({ barcode: event.target.value })} />;
  }
  return <SuggestionInput label={label} value={row[field]} options={options} placeholder={TEXT_PLACEHOLDERS[field]} required={field === 'name'}
    onChange={(text) => onChange({ [field]: text })} />;
}
