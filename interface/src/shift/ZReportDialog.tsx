// A Z report once made: the shift's figures and the drawer as counted, as they were fixed when
// the shift closed. Shown, never edited.
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import { zReportSections } from './reportRows';
import type { ZReportRecord } from './shiftStore';
import { ShiftReportView } from './ShiftReportView';

export function ZReportDialog({ zReport, onPrint, onClose }: { zReport: ZReportRecord | null; onPrint: () => void; onClose: () => void }) {
  return (
    <Dialog open={zReport !== null} onClose={onClose} aria-labelledby="z-report-title" maxWidth="sm" fullWidth>
      <DialogTitle id="z-report-title">{zReport ? `Z report ${zReport.zNumber}: the shift is closed` : ''}</DialogTitle>
      <DialogContent>
        {zReport && <ShiftReportView sections={zReportSections(zReport)} />}
      </DialogContent>
      <DialogActions>
        <Button onClick={onPrint}>Print</Button>
        <Button variant="contained" onClick={onClose}>Close</Button>
      </DialogActions>
    </Dialog>
  );
}
