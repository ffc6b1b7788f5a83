// Cash taken into or out of the drawer during a shift (change from the bank, a paid-out for tea
// or a courier, cash taken to the safe), with its reason.
import { useState } from 'react';
import Alert from '@mui/material/Alert';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import TextField from '@mui/material/TextField';
import ToggleButton from '@mui/material/ToggleButton';
import ToggleButtonGroup from '@mui/material/ToggleButtonGroup';
import { typedPaise } from './amountEntry';
import { useDialogSubmit } from './useDialogSubmit';
import type { CashMovementKind } from './shiftRecords';

export const MOVEMENT_AMOUNT_PROBLEM = 'Enter the amount in rupees, above 0.';
export const MOVEMENT_REASON_PROBLEM = 'Enter the reason.';

export interface CashMovementDialogProps {
  open: boolean;
  /** With `slip`, a slip of the movement is printed too. */
  onRecord: (kind: CashMovementKind, amount: number, reason: string, slip: boolean) => Promise<void>;
  onClose: () => void;
}

export function CashMovementDialog({ open, onRecord, onClose }: CashMovementDialogProps) {
  const [kind, setKind] = useState<CashMovementKind>('out');
  const [amountText, setAmountText] = useState('');
  const [reason, setReason] = useState('');
  const { problem, setProblem, busy, submit: attempt } = useDialogSubmit();
  const submit = async (slip = false) => {
    const amount = typedPaise(amountText);
    if (amount === null || amount <= 0) return setProblem(MOVEMENT_AMOUNT_PROBLEM);
    if (!reason.trim()) return setProblem(MOVEMENT_REASON_PROBLEM);
    await attempt(() => onRecord(kind, amount, reason.trim(), slip), () => {
      setAmountText('');
      setReason('');
    });
  };
  return (
    <Dialog open={open} onClose={onClose} aria-labelledby="cash-movement-title" maxWidth="xs" fullWidth>
      <DialogTitle id="cash-movement-title">Cash in / out</DialogTitle>
      <DialogContent>
        {problem && <Alert severity="error" sx={{ mb: 2 }}>{problem}</Alert>}
        <ToggleButtonGroup exclusive value={kind} onChange={(_event, value: CashMovementKind | null) => value && setKind(value)} sx={{ mb: 1 }}>
          <ToggleButton value="in">Cash in</ToggleButton>
          <ToggleButton value="out">Cash out</ToggleButton>
        </ToggleButtonGroup>
        <TextField label="Amount (₹)" value={amountText} autoFocus fullWidth margin="dense" inputMode="decimal"
          onChange={(event) => setAmountText(event.target.value)} />
        <TextField label="Reason" value={reason} fullWidth margin="dense"
          onChange={(event) => setReason(event.target.value)}
          onKeyDown={(event) => { if (event.key === 'Enter') void submit(); }} />
      </DialogContent>
      <DialogActions>
        <Button onClick={onClose}>Cancel</Button>
        <Button disabled={busy} onClick={() => void submit(true)}>Record and print slip</Button>
        <Button variant="contained" disabled={busy} onClick={() => void submit()}>Record</Button>
      </DialogActions>
    </Dialog>
  );
}
