// The question before the bill on screen is thrown away. Keep holds the focus, so Enter (or
// Escape) keeps the bill: a key pressed out of habit never loses a customer's lines.
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogContentText from '@mui/material/DialogContentText';

export function discardBillQuestion(lines: number): string {
  return `The bill on screen has ${lines} ${lines === 1 ? 'line' : 'lines'}. Discard it?`;
}

export interface DiscardBillDialogProps {
  /** Lines of the bill in question; none: no question open. */
  lines: number;
  onAnswer: (discard: boolean) => void;
}

export function DiscardBillDialog({ lines, onAnswer }: DiscardBillDialogProps) {
  return (
    <Dialog open={lines > 0} onClose={() => onAnswer(false)} aria-labelledby="discard-bill-question">
      <DialogContent>
        <DialogContentText id="discard-bill-question">{discardBillQuestion(lines)}</DialogContentText>
      </DialogContent>
      <DialogActions>
        <Button color="error" onClick={() => onAnswer(true)}>Discard</Button>
        <Button variant="contained" autoFocus onClick={() => onAnswer(false)}>Keep</Button>
      </DialogActions>
    </Dialog>
  );
}
