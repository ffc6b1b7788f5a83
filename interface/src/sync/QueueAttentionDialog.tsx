// The queued entries the service keeps refusing: what each one is, why it was refused, and the
// cashier's ways out. Discarding names the bill and asks first.
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import Stack from '@mui/material/Stack';
import Typography from '@mui/material/Typography';
import type { QueueOperation } from './syncQueue';
import { attentionDetails, discardQuestion, renumberedText } from './uploadMessage';

export interface QueueAttentionDialogProps {
  open: boolean;
  entries: QueueOperation[];
  /** Uploaded sales the service recorded under another number than the printed one. */
  renumbered: QueueOperation[];
  busy: boolean;
  onClose: () => void;
  onRetry: (entry: QueueOperation) => void;
  /** Saves a refused sale again under a fresh number of this terminal. */
  onResave: (entry: QueueOperation) => void;
  onDiscard: (entry: QueueOperation) => void;
  confirm?: (question: string) => boolean;
}

export function QueueAttentionDialog({ open, entries, renumbered, busy, onClose, onRetry, onResave, onDiscard, confirm = (question) => window.confirm(question) }: QueueAttentionDialogProps) {
  return (
    <Dialog open={open} onClose={onClose} fullWidth maxWidth="sm">
      <DialogTitle>Uploads that need attention</DialogTitle>
      <DialogContent dividers>
        {entries.length === 0 && renumbered.length === 0 && <Typography color="text.secondary">Nothing needs attention.</Typography>}
        <Stack sx={{ gap: 2 }}>
          {entries.map((entry) => {
            const details = attentionDetails(entry);
            return (
              <Stack key={entry.id} data-testid="attention-entry" sx={{ gap: 0.5 }}>
                <Typography sx={{ fontWeight: 700 }}>{details.title}</Typography>
                <Typography variant="body2" color="text.secondary">{details.facts}</Typography>
                <Typography variant="body2" color="error">{details.reason}</Typography>
                <Stack sx={{ flexDirection: 'row', gap: 1 }}>
                  <Button size="small" variant="contained" disabled={busy} onClick={() => onRetry(entry)}>Retry</Button>
                  {entry.opType === 'sale.final' && (
                    <Button size="small" variant="outlined" disabled={busy} onClick={() => onResave(entry)}>Save under a new number</Button>
                  )}
                  <Button size="small" color="error" disabled={busy}
                    onClick={() => { if (confirm(discardQuestion(entry))) onDiscard(entry); }}>Discard</Button>
                </Stack>
              </Stack>
            );
          })}
        </Stack>
        {renumbered.length > 0 && (
          <Stack sx={{ gap: 0.5, mt: entries.length > 0 ? 3 : 0 }}>
            <Typography sx={{ fontWeight: 700 }}>Recorded under another number</Typography>
            {renumbered.map((entry) => (
              <Typography key={entry.id} variant="body2" data-testid="renumbered-entry">{renumberedText(entry)}</Typography>
            ))}
          </Stack>
        )}
      </DialogContent>
      <DialogActions>
        <Button onClick={onClose}>Close</Button>
      </DialogActions>
    </Dialog>
  );
}
