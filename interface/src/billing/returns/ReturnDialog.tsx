// "Return / Exchange": the cashier scans the receipt's barcode (or types the invoice number),
// sees each line with what is left to return, types the quantities taken back, picks the refund
// mode and saves: the credit note then goes through the print dialog like a bill. "Exchange"
// instead puts the return's credit against the bill on screen, saved with it.
import { useMemo, useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import FormControlLabel from '@mui/material/FormControlLabel';
import Radio from '@mui/material/Radio';
import RadioGroup from '@mui/material/RadioGroup';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { platform } from '../../platform';
import { readNumber } from '../../money/readNumber';
import type { PrintableBill } from '../../print/printDocument';
import { PrintDialog } from '../../print/PrintDialog';
import { failureMessage } from '../../session/failureMessage';
import { apiClient } from '../../session/serviceClient';
import type { TerminalServices } from '../../session/terminalServices';
import { loadOrganizationSettingsCache } from '../../sync/referenceCaches';
import { buildCreditNote, type ReturnPick } from './creditNotePayload';
import { printableCreditNote, refundModeName } from './creditNotePrint';
import { findReturnableSale } from './returnLookup';
import type { RefundMode, ReturnableSale } from './returnableSale';
import { saveCreditNote } from './saveCreditNote';
import { pendingExchange, type PendingExchange } from './exchange';

export interface ReturnDialogProps {
  open: boolean;
  onClose: () => void;
  services?: TerminalServices;
  /** Takes the picked return as a credit against the bill on screen; without it there is no "Exchange". */
  onExchange?: (exchange: PendingExchange) => void;
}

async function sellerGstin(services: TerminalServices): Promise<unknown> {
  try {
    const cached = await loadOrganizationSettingsCache(undefined, undefined, { platform: services.platform });
    return (cached?.data as { gstin?: unknown } | null)?.gstin ?? '';
  } catch {
    return '';
  }
}

export function ReturnDialog({ open, onClose, services: given, onExchange }: ReturnDialogProps) {
  const services = given ?? { platform: platform(), client: apiClient };
  const [number, setNumber] = useState('');
  const [sale, setSale] = useState<ReturnableSale | null>(null);
  const [quantities, setQuantities] = useState<Record<number, string>>({});
  const [refundMode, setRefundMode] = useState<RefundMode>('cash');
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState('');
  const [printed, setPrinted] = useState<PrintableBill | null>(null);

  const picks: ReturnPick[] = useMemo(
    () => Object.entries(quantities).map(([lineNo, typed]) => ({ lineNo: Number(lineNo), qty: readNumber(typed) })).filter((pick) => pick.qty > 0),
    [quantities],
  );
  const preview = useMemo(() => {
    if (!sale || picks.length === 0) return { total: 0, problem: '' };
    try {
      return { total: buildCreditNote(sale, picks, refundMode, '').grandTotal, problem: '' };
    } catch (error) {
      return { total: 0, problem: failureMessage(error) };
    }
  }, [sale, picks, refundMode]);

  const close = () => {
    setNumber('');
    setSale(null);
    setQuantities({});
    setRefundMode('cash');
    setFailure('');
    setPrinted(null);
    onClose();
  };
  const find = async () => {
    if (!number.trim() || busy) return;
    setBusy(true);
    setFailure('');
    try {
      const found = await findReturnableSale(number, await sellerGstin(services), services);
      setSale(found);
      setQuantities({});
      setRefundMode('cash');
    } catch (error) {
      setSale(null);
      setFailure(failureMessage(error));
    } finally {
      setBusy(false);
    }
  };
  const save = async () => {
    if (!sale || busy) return;
    setBusy(true);
    setFailure('');
    try {
      const saved = await saveCreditNote(sale, picks, refundMode, services);
      setPrinted(printableCreditNote(saved.creditNote, new Date(services.platform.now())));
    } catch (error) {
      setFailure(failureMessage(error));
    } finally {
      setBusy(false);
    }
  };

  const exchange = () => {
    if (!sale || !onExchange) return;
    try {
      const taken = pendingExchange(sale, picks, refundMode);
      close();
      onExchange(taken);
    } catch (error) {
      setFailure(failureMessage(error));
    }
  };

  return (
    <>
      <Dialog open={open && !printed} onClose={close} maxWidth="md" fullWidth aria-labelledby="return-dialog-title">
        <DialogTitle id="return-dialog-title" sx={{ fontWeight: 'bold' }}>Return / Exchange</DialogTitle>
        <DialogContent sx={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
          <Box component="form" sx={{ display: 'flex', gap: 1, pt: 1 }} onSubmit={(event) => { event.preventDefault(); void find(); }}>
            <TextField size="small" label="Invoice Number" value={number} fullWidth autoFocus
              slotProps={{ htmlInput: { 'data-testid': 'return-invoice-number' } }}
              onChange={(event) => setNumber(event.target.value)} />
            <Button type="submit" variant="outlined" disabled={!number.trim() || busy}>{busy && !sale ? 'Finding...' : 'Find'}</Button>
          </Box>
          {sale && (
            <>
              <Typography variant="body2" data-testid="return-sale">
                {`Bill ${sale.invoiceNumber} · ${sale.customerName || 'Walk-in Customer'}`}
              </Typography>
              <Table size="small" aria-label="Lines of the bill">
                <TableHead>
                  <TableRow>
                    <TableCell>Item</TableCell>
                    <TableCell align="right">Sold</TableCell>
                    <TableCell align="right">Returned</TableCell>
                    <TableCell align="right">Returnable</TableCell>
                    <TableCell align="right" sx={{ width: 120 }}>Return Qty</TableCell>
                  </TableRow>
                </TableHead>
                <TableBody>
                  {sale.lines.map((line) => (
                    <TableRow key={line.lineNo} data-testid="return-line">
                      <TableCell>{line.name}</TableCell>
                      <TableCell align="right">{line.soldQty}</TableCell>
                      <TableCell align="right">{line.returnedQty}</TableCell>
                      <TableCell align="right">{line.returnableQty}</TableCell>
                      <TableCell align="right">
                        <TextField size="small" value={quantities[line.lineNo] ?? ''} disabled={line.returnableQty <= 0}
                          slotProps={{ htmlInput: { inputMode: 'decimal', 'aria-label': `Return quantity of ${line.name}`, 'data-testid': `return-qty-${line.lineNo}` } }}
                          onChange={(event) => setQuantities((current) => ({ ...current, [line.lineNo]: event.target.value }))} />
                      </TableCell>
                    </TableRow>
                  ))}
                </TableBody>
              </Table>
              <RadioGroup row value={refundMode} onChange={(event) => setRefundMode(event.target.value as RefundMode)} aria-label="Refund mode">
                {sale.refundModes.map((mode) => <FormControlLabel key={mode} value={mode} control={<Radio />} label={refundModeName(mode)} />)}
              </RadioGroup>
              <Typography variant="subtitle1" sx={{ fontWeight: 'bold' }} data-testid="return-total">
                {`To refund: ₹ ${preview.total.toFixed(2)}`}
              </Typography>
              {preview.problem && <Alert severity="warning">{preview.problem}</Alert>}
            </>
          )}
          {failure && <Alert severity="error" data-testid="return-failure">{failure}</Alert>}
        </DialogContent>
        <DialogActions>
          <Button onClick={close}>Cancel</Button>
          {onExchange && (
            <Button variant="outlined" disabled={!sale || picks.length === 0 || !!preview.problem || busy} onClick={exchange}>
              Exchange
            </Button>
          )}
          <Button variant="contained" disabled={!sale || picks.length === 0 || !!preview.problem || busy} onClick={() => void save()}>
            Save Credit Note
          </Button>
        </DialogActions>
      </Dialog>
      <PrintDialog open={open && !!printed} printData={printed} onClose={close} services={given} />
    </>
  );
}
