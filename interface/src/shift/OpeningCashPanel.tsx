// The opening cash of a shift: the float the cashier counts into the drawer before the first
// bill. It stands in place of the bill until the shift is open; the header stays at hand.
import { useRef, useState } from 'react';
import Alert from '@mui/material/Alert';
import Button from '@mui/material/Button';
import Paper from '@mui/material/Paper';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { readScannerKey, type ScanBurst } from '../keys/scannerInput';
import { typedPaise } from './amountEntry';
import { useDialogSubmit } from './useDialogSubmit';

export const OPENING_CASH_PROBLEM = 'Enter the opening cash in rupees, such as 2000.';
export const SCANNED_NOT_CASH = 'That was a scan, not the opening cash: type the amount.';

export interface OpeningCashPanelProps {
  onOpenShift: (openingFloat: number) => Promise<void>;
}

export function OpeningCashPanel({ onOpenShift }: OpeningCashPanelProps) {
  const [text, setText] = useState('');
  const { problem, setProblem, busy, submit: attempt } = useDialogSubmit();
  // A code scanned while the field has the focus must not open the shift with its digits as the cash.
  const burst = useRef<ScanBurst | null>(null);
  const submit = async () => {
    const paise = typedPaise(text);
    if (paise === null) return setProblem(OPENING_CASH_PROBLEM);
    await attempt(() => onOpenShift(paise), () => setText(''));
  };
  return (
    <Paper component="section" aria-labelledby="opening-cash-title" sx={{ maxWidth: 420, mx: 'auto', mt: 6, p: 3 }}>
      <Typography id="opening-cash-title" variant="h6" component="h2" sx={{ fontWeight: 700 }}>Open shift</Typography>
      <Typography variant="body2" sx={{ mt: 1 }}>No shift is open on this terminal. Count the cash in the drawer and enter it to start billing.</Typography>
      {problem && <Alert severity="error" sx={{ mt: 2 }}>{problem}</Alert>}
      <TextField
        label="Opening cash (₹)" value={text} autoFocus fullWidth margin="normal" inputMode="decimal"
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          const step = readScannerKey(burst.current, {
            key: event.key, at: event.timeStamp, ctrlKey: event.ctrlKey, altKey: event.altKey, metaKey: event.metaKey,
          });
          burst.current = step.burst;
          if (event.key !== 'Enter') return;
          if (step.scanned !== null) {
            setText('');
            setProblem(SCANNED_NOT_CASH);
          } else void submit();
        }}
      />
      <Button variant="contained" fullWidth disabled={busy} onClick={() => void submit()}>Open shift</Button>
    </Paper>
  );
}
