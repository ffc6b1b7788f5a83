// The e-invoice block of a registered bill: IRN, acknowledgement number and date, and the
// signed QR code the portal returned. The same block closes the receipt and heads the A4 footer.
import Box from '@mui/material/Box';
import type { EInvoiceDetails } from './eInvoice';
import { QrCode } from './QrCode';
import { printTypeface } from './printStyles';

export interface EInvoiceBlockProps {
  details: EInvoiceDetails;
  /** CSS size of the QR square, e.g. "40mm". */
  qrSize: string;
  /** The QR beside the text (A4) or under it (a narrow roll). */
  stacked: boolean;
}

function Line({ label, value }: { label: string; value: string }) {
  return (
    <div>
      <b>{label}:</b> <Box component="span" sx={{ overflowWrap: 'anywhere' }}>{value}</Box>
    </div>
  );
}

export function EInvoiceBlock({ details, qrSize, stacked }: EInvoiceBlockProps) {
  return (
    <Box data-testid="e-invoice" sx={{
      display: 'flex', flexDirection: stacked ? 'column' : 'row', alignItems: stacked ? 'center' : 'flex-start',
      gap: '8px', fontFamily: printTypeface, fontSize: '0.85em', my: '8px',
    }}>
      <Box sx={{ flex: 1, minWidth: 0, alignSelf: 'stretch' }}>
        <Line label="IRN" value={details.irn} />
        <Line label="Ack No." value={details.ackNo} />
        <Line label="Ack Date" value={details.ackDate} />
      </Box>
      {details.signedQrCode && <QrCode text={details.signedQrCode} size={qrSize} label="E-invoice QR code" />}
    </Box>
  );
}
