// "This terminal's bills" in the reprint dialog: the sales and credit notes made here, newest
// first, credit notes beside the invoices they reverse. Picking one puts its number in the
// field to print it again; a picked sale shows the returns made against it.
import { useEffect, useState } from 'react';
import Box from '@mui/material/Box';
import List from '@mui/material/List';
import ListItemButton from '@mui/material/ListItemButton';
import ListItemText from '@mui/material/ListItemText';
import Typography from '@mui/material/Typography';
import { groupedAmountText } from '../../money/amountText';
import { printedDate } from '../../print/printDates';
import { failureMessage } from '../../session/failureMessage';
import type { TerminalServices } from '../../session/terminalServices';
import { refundModeName } from '../returns/creditNotePrint';
import { returnsAgainst, terminalBills, type SaleReturns, type TerminalBill } from './terminalBills';

function dateText(at: string): string {
  const date = new Date(at);
  return Number.isNaN(date.getTime()) ? at : printedDate(date);
}

function billText(bill: TerminalBill): { primary: string; secondary: string } {
  const exchange = bill.exchangeNumber ? ` · exchange with ${bill.exchangeNumber}` : '';
  return bill.kind === 'invoice'
    ? { primary: `Invoice ${bill.number}`, secondary: `${dateText(bill.at)} · ₹ ${groupedAmountText(bill.total)}${exchange}` }
    : { primary: `Credit Note ${bill.number}`, secondary: `${dateText(bill.at)} · against ${bill.againstInvoiceNumber} · ₹ ${groupedAmountText(bill.total)}${exchange}` };
}

function SaleReturnsView({ invoiceNumber, services }: { invoiceNumber: string; services: TerminalServices }) {
  const [shown, setShown] = useState<{ invoiceNumber: string; returns: SaleReturns } | null>(null);
  useEffect(() => {
    let current = true;
    returnsAgainst(invoiceNumber, services).then(
      (returns) => { if (current) setShown({ invoiceNumber, returns }); },
      (failure) => console.warn('Returns of the sale could not be read:', failureMessage(failure)),
    );
    return () => { current = false; };
  }, [invoiceNumber, services]);
  const returns = shown?.invoiceNumber === invoiceNumber ? shown.returns : null;
  return (
    <Box data-testid="sale-returns" sx={{ bgcolor: 'background.default', borderRadius: 1, p: 1 }}>
      <Typography variant="subtitle2">{`Returns against ${invoiceNumber}`}</Typography>
      {!returns && <Typography variant="body2" color="text.secondary">Reading...</Typography>}
      {returns && returns.returns.length === 0 && <Typography variant="body2" color="text.secondary">No returns.</Typography>}
      {returns?.returns.map((item) => (
        <Typography key={item.creditNoteNumber} variant="body2" data-testid="sale-return">
          {`${item.creditNoteNumber} · ${dateText(item.at)} · ₹ ${groupedAmountText(item.total)} · ${item.exchangeInvoiceNumber
            ? `exchanged for ${item.exchangeInvoiceNumber}` : refundModeName(item.refundMode)}`}
        </Typography>
      ))}
      {returns && !returns.complete && (
        <Typography variant="caption" color="text.secondary">Offline: returns made on this terminal only.</Typography>
      )}
    </Box>
  );
}

export function TerminalBillsList({ open, services, onPick }: { open: boolean; services: TerminalServices; onPick: (number: string) => void }) {
  const [bills, setBills] = useState<TerminalBill[]>([]);
  const [picked, setPicked] = useState<TerminalBill | null>(null);
  useEffect(() => {
    if (!open) return undefined;
    let current = true;
    setPicked(null);
    terminalBills(services).then(
      (found) => { if (current) setBills(found); },
      (failure) => console.warn('This terminal\'s bills could not be read:', failureMessage(failure)),
    );
    return () => { current = false; };
  }, [open, services]);
  if (bills.length === 0) return null;
  return (
    <Box sx={{ display: 'flex', flexDirection: 'column', gap: 1 }}>
      <Typography variant="subtitle2">This terminal&apos;s bills</Typography>
      <List dense disablePadding aria-label="This terminal's bills" sx={{ maxHeight: 220, overflowY: 'auto', border: 1, borderColor: 'divider', borderRadius: 1 }}>
        {bills.map((bill) => (
          <ListItemButton key={`${bill.kind}-${bill.number}`} selected={picked === bill} data-testid="terminal-bill"
            onClick={() => { setPicked(bill); onPick(bill.number); }}>
            <ListItemText {...billText(bill)} />
          </ListItemButton>
        ))}
      </List>
      {picked?.kind === 'invoice' && <SaleReturnsView invoiceNumber={picked.number} services={services} />}
    </Box>
  );
}
