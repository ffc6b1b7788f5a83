// The X report (the shift so far; it stays open) and the Z report (the drawer counted note by
// note and coin by coin, the difference explained, and the shift closed for good).
import { useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { countProblem, denominations, drawerTally, type DrawerCount } from './drawerCount';
import { countSection, reportSections } from './reportRows';
import type { ShiftReport } from './shiftReport';
import { ShiftReportView } from './ShiftReportView';
import { useDialogSubmit } from './useDialogSubmit';

export const DIFFERENCE_REASON_PROBLEM = 'The counted cash differs from the expected cash: enter the reason.';

export interface ShiftReportDialogProps {
  /** "x": the figures so far; "z": count the drawer and close the shift. */
  kind: 'x' | 'z' | null;
  report: ShiftReport | null;
  onCloseShift: (count: DrawerCount, differenceReason: string) => Promise<void>;
  onClose: () => void;
  /** Prints the X report as shown. */
  onPrint?: () => void;
}

function piecesOf(text: string): number | undefined {
  const trimmed = text.trim();
  if (trimmed === '') return undefined;
  return /^\d+$/.test(trimmed) ? Number(trimmed) : Number.NaN;
}

export function ShiftReportDialog({ kind, report, onCloseShift, onClose, onPrint }: ShiftReportDialogProps) {
  const [typed, setTyped] = useState<Record<string, string>>({});
  const [reason, setReason] = useState('');
  const { problem, setProblem, busy, submit: attempt } = useDialogSubmit();
  const count: DrawerCount = Object.fromEntries(denominations.map((piece) => [piece.key, piecesOf(typed[piece.key] ?? '')]));
  const tally = report ? drawerTally(report.expectedCash, count) : null;
  const submit = async () => {
    const countIssue = countProblem(count);
    if (countIssue) return setProblem(countIssue);
    if (tally && tally.difference !== 0 && !reason.trim()) return setProblem(DIFFERENCE_REASON_PROBLEM);
    await attempt(() => onCloseShift(count, reason), () => {
      setTyped({});
      setReason('');
    });
  };
  const title = kind === 'z' ? 'Z report: count the drawer and close the shift' : 'X report: the shift so far';
  return (
    <Dialog open={kind !== null && report !== null} onClose={onClose} aria-labelledby="shift-report-title" maxWidth="sm" fullWidth>
      <DialogTitle id="shift-report-title">{title}</DialogTitle>
      <DialogContent>
        {problem && <Alert severity="error" sx={{ mb: 2 }}>{problem}</Alert>}
        {report && <ShiftReportView sections={reportSections(report)} />}
        {kind === 'z' && tally && (
          <Box sx={{ mt: 2 }}>
            <Typography variant="subtitle2" sx={{ fontWeight: 700 }}>Count the drawer</Typography>
            <Box sx={{ display: 'grid', gridTemplateColumns: 'repeat(3, 1fr)', gap: 1, mt: 1 }}>
              {denominations.map((piece, index) => (
                <TextField
                  key={piece.key} size="small" inputMode="numeric" autoFocus={index === 0}
                  label={`₹${piece.value / 100} ${piece.kind}`} value={typed[piece.key] ?? ''}
                  onChange={(event) => setTyped((current) => ({ ...current, [piece.key]: event.target.value }))}
                />
              ))}
            </Box>
            <Box sx={{ mt: 2 }}>
              <ShiftReportView sections={[countSection({ count, countedCash: tally.counted, expectedCash: tally.expected, difference: tally.difference, differenceReason: reason.trim() })]} />
            </Box>
            <TextField label="Reason for the difference" value={reason} fullWidth margin="dense"
              onChange={(event) => setReason(event.target.value)} />
          </Box>
        )}
      </DialogContent>
      <DialogActions>
        {kind === 'x' && onPrint && <Button onClick={onPrint}>Print</Button>}
        <Button onClick={onClose}>{kind === 'z' ? 'Cancel' : 'Close'}</Button>
        {kind === 'z' && <Button variant="contained" color="warning" disabled={busy} onClick={() => void submit()}>Close shift</Button>}
      </DialogActions>
    </Dialog>
  );
}
