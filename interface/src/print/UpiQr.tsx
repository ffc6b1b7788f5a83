// The bill's UPI payment QR as the page layouts and the billing screen show it: the code with
// its caption, so a customer can pay by scanning it.
import Box from '@mui/material/Box';
import { QrCode } from './QrCode';

export function UpiQr({ link, size, caption = 'Scan to pay with UPI' }: { link: string; size: string; caption?: string }) {
  if (!link) return null;
  return (
    <Box data-testid="upi-qr" sx={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: '2px' }}>
      <QrCode text={link} size={size} label="UPI payment QR" />
      <Box component="span" sx={{ fontSize: '0.8em' }}>{caption}</Box>
    </Box>
  );
}
