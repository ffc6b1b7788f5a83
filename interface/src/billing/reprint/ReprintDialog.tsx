// Printing a bill again: the last bill this terminal printed, or (online) any bill saved under
// a number, or a credit note by its number (offline, those this terminal made). The copy goes
// through the print dialog like any bill and prints marked "DUPLICATE".
import { useMemo, useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { platform } from '../../platform';
import { lastBillOf, reprintOf, savedBillCopy } from '../../print/lastPrintedBill';
import type { PrintableBill } from '../../print/printDocument';
import { PrintDialog } from '../../print/PrintDialog';
import { useTerminalSettings } from '../../print/useTerminalSettings';
import { failureMessage } from '../../session/failureMessage';
import { apiClient } from '../../session/serviceClient';
import { readSession } from '../../session/sessionStore';
import type { TerminalServices } from '../../session/terminalServices';
import { lastKnownReachability } from '../../session/reachability';
import { CREDIT_NOTE_NOT_FOUND, findCreditNoteCopy, recordedCreditNoteCopy } from '../returns/creditNoteCopy';
import { findSavedBill, SAVED_BILL_NOT_FOUND, SAVED_BILL_UNREACHABLE } from './savedBillPrint';
import { TerminalBillsList } from './TerminalBillsList';

export interface ReprintDialogProps {
  open: boolean;
  onClose: () => void;
  services?: TerminalServices;
}

export function ReprintDialog({ open, onClose, services }: ReprintDialogProps) {
  const p = services?.platform ?? platform();
  const terminal = useTerminalSettings(p);
  const [copy, setCopy] = useState<PrintableBill | null>(null);
  const [number, setNumber] = useState('');
  const [finding, setFinding] = useState(false);
  const [failure, setFailure] = useState('');
  const session = readSession();
  const terminalServices = useMemo(() => services ?? { platform: p, client: apiClient }, [services, p]);
  const last = open ? lastBillOf(terminal, session) : null;

  const close = () => {
    setCopy(null);
    setNumber('');
    setFailure('');
    onClose();
  };
  const find = async () => {
    if (!number.trim() || finding) return;
    setFinding(true);
    setFailure('');
    try {
      // Offline, a credit note made here prints from this terminal's record without asking the service.
      const recorded = lastKnownReachability() ? null : await recordedCreditNoteCopy(number, terminalServices).catch(() => null);
      setCopy(recorded ?? savedBillCopy(terminal, session, await findSavedBill(number, session.moduleCode, terminalServices)));
    } catch (error) {
      // A number no sale holds may be a credit note's; one the service could not be asked for, one made here.
      const notASale = error instanceof Error && error.message === SAVED_BILL_NOT_FOUND;
      const unreachable = error instanceof Error && error.message === SAVED_BILL_UNREACHABLE;
      const lookup = notASale ? findCreditNoteCopy : unreachable ? recordedCreditNoteCopy : null;
      const creditNote = lookup ? await lookup(number, terminalServices).catch(() => null) : null;
      if (creditNote) setCopy(creditNote);
      else setFailure(notASale ? CREDIT_NOTE_NOT_FOUND : failureMessage(error));
    } finally {
      setFinding(false);
    }
  };

  return (
    <>
      <Dialog open={open && !copy} onClose={close} maxWidth="sm" fullWidth>
        <DialogTitle sx={{ fontWeight: 'bold' }}>Reprint a Bill</DialogTitle>
        <DialogContent sx={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
          <Box sx={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', gap: 1, pt: 1 }}>
            <Typography variant="body2" data-testid="last-printed-bill">
              {last ? `${last.printed ? 'Last printed' : 'Last bill, not printed'}: ${String(last.bill.invoiceNumber ?? '')}` : 'No bill printed on this terminal yet.'}
            </Typography>
            <Button variant="contained" disabled={!last} onClick={() => last && setCopy(reprintOf(last))}>Reprint Last Bill</Button>
          </Box>
          <Box component="form" sx={{ display: 'flex', gap: 1 }} onSubmit={(event) => { event.preventDefault(); void find(); }}>
            <TextField size="small" label="Invoice Number" value={number} fullWidth autoFocus
              onChange={(event) => setNumber(event.target.value)} />
            <Button type="submit" variant="outlined" disabled={!number.trim() || finding}>{finding ? 'Finding...' : 'Find'}</Button>
          </Box>
          {failure && <Alert severity="error">{failure}</Alert>}
          <TerminalBillsList open={open && !copy} services={terminalServices} onPick={setNumber} />
        </DialogContent>
        <DialogActions>
          <Button onClick={close}>Cancel</Button>
        </DialogActions>
      </Dialog>
      <PrintDialog open={open && !!copy} printData={copy} onClose={close} services={services} />
    </>
  );
}
