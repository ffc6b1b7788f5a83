// The opening cash of a shift: the float the cashier puts in the drawer before the first bill.
import { useState } from 'react';
import Alert from '@mui/material/Alert';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import TextField from '@mui/material/TextField';
import { typedPaise } from './amountEntry';
import { useDialogSubmit } from './useDialogSubmit';

export const OPENING_CASH_PROBLEM = 'Enter the opening cash in rupees, such as 2000.';

export interface OpeningCashDialogProps {
  open: boolean;
  onOpenShift: (openingFloat: number) => Promise<void>;
  onClose: () => void;
}

export function OpeningCashDialog({ open, onOpenShift, onClose }: OpeningCashDialogProps) {
  const [text, setText] = useState('');
  const { problem, setProblem, busy, submit: attempt } = useDialogSubmit();
  const submit = async () => {
    const paise = typedPaise(text);
    if (paise === null) return setProblem(OPENING_CASH_PROBLEM);
    await attempt(() => onOpenShift(paise), () => setText(''));
  };
  return (
    <Dialog open={open} onClose={onClose} aria-labelledby="opening-cash-title" maxWidth="xs" fullWidth>
      <DialogTitle id="opening-cash-title">Open shift</DialogTitle>
      <DialogContent>
        {problem && <Alert severity="error" sx={{ mb: 2 }}>{problem}</Alert>}
        <TextField
          label="Opening cash (₹)" value={text} autoFocus fullWidth margin="dense" inputMode="decimal"
          onChange={(event) => setText(event.target.value)}
          onKeyDown={(event) => { if (event.key === 'Enter') void submit(); }}
        />
      </DialogContent>
      <DialogActions>
        <Button onClick={onClose}>Cancel</Button>
        <Button variant="contained" disabled={busy} onClick={() => void submit()}>Open shift</Button>
      </DialogActions>
    </Dialog>
  );
}
