// The legend of the counter's keys, opened with F1: each key beside what it does.
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableRow from '@mui/material/TableRow';
import { chordText, KEY_MAP } from '../../keys/keyMap';

export function KeyLegendDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  return (
    <Dialog open={open} onClose={onClose} maxWidth="xs" fullWidth aria-labelledby="key-legend-title">
      <DialogTitle id="key-legend-title" sx={{ fontWeight: 'bold' }}>Keyboard keys</DialogTitle>
      <DialogContent dividers sx={{ p: 0 }}>
        <Table size="small" aria-label="Keyboard keys">
          <TableBody>
            {KEY_MAP.map((binding) => (
              <TableRow key={binding.action}>
                <TableCell sx={{ fontFamily: 'monospace', fontWeight: 'bold', whiteSpace: 'nowrap', width: 110 }}>{chordText(binding.chord)}</TableCell>
                <TableCell>{binding.label}</TableCell>
              </TableRow>
            ))}
          </TableBody>
        </Table>
      </DialogContent>
      <DialogActions>
        <Button variant="contained" onClick={onClose}>Close (Esc)</Button>
      </DialogActions>
    </Dialog>
  );
}
