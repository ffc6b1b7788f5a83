// A number cell of the grid a cashier can type in: it shows exactly what is typed (an empty
// field or a lone "-" while a return quantity is on its way), selects its content on focus, and
// hands each readable number to the bill at once; Enter or leaving the cell settles the text,
// and Enter goes back to the barcode field for the next scan.
import { useEffect, useState } from 'react';
import InputBase from '@mui/material/InputBase';
import type { SxProps, Theme } from '@mui/material/styles';
import { isNumberInProgress, namesNumber } from '../../money/readNumber';
import { focusKeyTarget } from '../keys/keyTargets';

export interface NumberCellProps {
  value: number;
  /** Receives the typed text whenever it names a number, and the final text when the cell is left. */
  onCommit: (typed: string) => void;
  label: string;
  sx?: SxProps<Theme>;
  htmlProps?: Record<string, string>;
}

export function NumberCell({ value, onCommit, label, sx, htmlProps }: NumberCellProps) {
  // The text being typed; none while the cell shows the bill's value.
  const [typed, setTyped] = useState<string | null>(null);
  // A change made elsewhere while the cell has focus (a quantity key) replaces the typed text.
  useEffect(() => {
    setTyped((current) => (current === null || !namesNumber(current) || Number(current) === value ? current : String(value)));
  }, [value]);
  const settle = () => {
    if (typed === null) return;
    if (!namesNumber(typed) || Number(typed) !== value) onCommit(typed);
    setTyped(null);
  };
  return (
    <InputBase sx={sx} value={typed ?? String(value)}
      inputProps={{ 'aria-label': label, inputMode: 'decimal', ...htmlProps }}
      onFocus={(event) => {
        setTyped(String(value));
        event.target.select();
      }}
      onChange={(event) => {
        const text = event.target.value;
        if (!isNumberInProgress(text)) return;
        setTyped(text);
        if (namesNumber(text)) onCommit(text);
      }}
      onBlur={settle}
      onKeyDown={(event) => {
        if (event.key !== 'Enter') return;
        event.preventDefault();
        settle();
        focusKeyTarget('barcode');
      }} />
  );
}
