// Printing a shift document (the X report, the Z report, a cash slip) on the terminal's receipt
// or A4 printer, the one picked for that paper in the print dialog; a receipt printer driven
// with ESC/POS gets the document as text commands. "Save PDF" writes the same page into the
// terminal's folder of printed documents.
import { useState } from 'react';
import { flushSync } from 'react-dom';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import MenuItem from '@mui/material/MenuItem';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import type { Platform } from '../platform';
import { rawTargetOf, receiptSetupOf } from '../print/directPrinters';
import { escPosReceipt } from '../print/escposReceipt';
import { pdfFileNameFor } from '../print/pdfFileName';
import { NO_PRINT_CLASS, PreviewFrame, PRINT_DIALOG_CLASS, printedHeight, PrintPresentation } from '../print/printFrame';
import { paperSizes, type PaperSize } from '../print/templateRegistry';
import { printerKeyOf, printOnTerminal, printToPdf } from '../print/terminalPrinters';
import { useTerminalSettings } from '../print/useTerminalSettings';
import { failureMessage } from '../session/failureMessage';
import { readSession } from '../session/sessionStore';
import { shiftReceiptLines, type ShiftPrint } from './shiftPrint';
import { ShiftPrintPage } from './ShiftPrintPage';

/** Names the layout in the PDF copy's file name. */
export const SHIFT_PRINT_LAYOUT = 'shift_report';

export interface ShiftPrintDialogProps {
  print: ShiftPrint | null;
  onClose: () => void;
  platform: Platform;
}

export function ShiftPrintDialog({ print, onClose, platform: p }: ShiftPrintDialogProps) {
  const terminalSettings = useTerminalSettings(p);
  const [paper, setPaper] = useState<PaperSize>('80mm');
  const [contentHeight, setContentHeight] = useState(0);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState('');
  const [savedPdf, setSavedPdf] = useState('');
  if (!print) return null;

  const chosenPrinter = p.printer ? terminalSettings.read(printerKeyOf(paper)) : '';
  const setup = paper !== 'A4' && chosenPrinter && p.rawPrinter ? receiptSetupOf(terminalSettings, chosenPrinter) : null;

  const attempt = async (to: 'printer' | 'pdf') => {
    const height = printedHeight(paper);
    flushSync(() => {
      setContentHeight(height);
      setBusy(true);
      setFailure('');
      setSavedPdf('');
    });
    try {
      if (to === 'pdf' && p.printer) {
        const fileName = pdfFileNameFor({ storeId: readSession().storeId, invoiceNumber: print.number, templateId: SHIFT_PRINT_LAYOUT, paper, duplicate: false });
        setSavedPdf((await printToPdf(p.printer, { paper, contentHeight: height }, fileName)).file ?? '');
      } else if (setup?.mode === 'direct') {
        // The host reads the network printers from the durable copy: it must hold the latest.
        await terminalSettings.settled();
        const lines = shiftReceiptLines(print, { columns: setup.columns, rupee: 'Rs.' });
        await p.rawPrinter!.send(rawTargetOf(chosenPrinter), escPosReceipt(lines, { columns: setup.columns, openDrawer: null }));
      } else if (p.printer) {
        await printOnTerminal(p.printer, terminalSettings, { paper, contentHeight: height });
      } else {
        window.print();
      }
    } catch (problem) {
      setFailure(failureMessage(problem));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog open onClose={onClose} maxWidth="md" fullWidth className={PRINT_DIALOG_CLASS} aria-labelledby="shift-print-title">
      <PrintPresentation paper={paper} contentHeight={contentHeight} />
      <DialogTitle id="shift-print-title" className={NO_PRINT_CLASS}>{`Print ${print.title}`}</DialogTitle>
      <DialogContent sx={{ bgcolor: 'background.default' }}>
        <Box className={NO_PRINT_CLASS} sx={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: 1.5, mb: 2, pt: 1 }}>
          <TextField select size="small" label="Paper Size" value={paper} sx={{ minWidth: 190 }}
            onChange={(event) => setPaper(event.target.value as PaperSize)}>
            {paperSizes.map((size) => <MenuItem key={size.value} value={size.value}>{size.label}</MenuItem>)}
          </TextField>
          <Button variant="contained" disabled={busy} onClick={() => void attempt('printer')}>Print</Button>
          {p.printer && <Button variant="text" disabled={busy} onClick={() => void attempt('pdf')}>Save PDF</Button>}
          {failure && <Typography role="alert" color="error" variant="body2">{failure}</Typography>}
          {savedPdf && <Typography variant="body2" color="text.secondary" data-testid="saved-pdf">Saved as PDF: {savedPdf}</Typography>}
        </Box>
        <Box sx={{ display: 'flex', justifyContent: 'center' }}>
          <PreviewFrame paper={paper}><ShiftPrintPage print={print} /></PreviewFrame>
        </Box>
      </DialogContent>
      <DialogActions className={NO_PRINT_CLASS}>
        <Button variant="contained" onClick={onClose}>Done</Button>
      </DialogActions>
    </Dialog>
  );
}
