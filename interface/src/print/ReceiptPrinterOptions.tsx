// How the chosen receipt printer prints on this terminal: as a page or directly with ESC/POS
// commands (columns, image mode, drawer pin, UPI QR), a "Test print", and adding a network
// receipt printer by its address.
import { useState } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Checkbox from '@mui/material/Checkbox';
import FormControlLabel from '@mui/material/FormControlLabel';
import MenuItem from '@mui/material/MenuItem';
import TextField from '@mui/material/TextField';
import type { DirectPrinterSetup } from './directReceipt';
import { RECEIPT_COLUMNS } from './escposReceipt';

export interface ReceiptPrinterOptionsProps {
  setup: DirectPrinterSetup;
  /** A network printer has no driver: it prints directly only. */
  directOnly: boolean;
  onChange: (setup: DirectPrinterSetup) => void;
  onTestPrint: () => void;
  busy: boolean;
}

export function ReceiptPrinterOptions({ setup, directOnly, onChange, onTestPrint, busy }: ReceiptPrinterOptionsProps) {
  const change = (fields: Partial<DirectPrinterSetup>) => onChange({ ...setup, ...fields });
  return (
    <Box data-testid="receipt-printer-options" sx={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', justifyContent: 'center', gap: 1.5 }}>
      <TextField select size="small" label="Prints as" value={setup.mode} sx={{ minWidth: 170 }} disabled={directOnly}
        onChange={(event) => change({ mode: event.target.value === 'direct' ? 'direct' : 'page' })}>
        <MenuItem value="page">Page</MenuItem>
        <MenuItem value="direct">Direct (ESC/POS)</MenuItem>
      </TextField>
      {setup.mode === 'direct' && (
        <>
          <TextField select size="small" label="Columns" value={setup.columns} sx={{ width: 100 }}
            onChange={(event) => change({ columns: RECEIPT_COLUMNS.find((columns) => columns === Number(event.target.value)) ?? setup.columns })}>
            {RECEIPT_COLUMNS.map((columns) => <MenuItem key={columns} value={columns}>{columns}</MenuItem>)}
          </TextField>
          <TextField select size="small" label="Drawer pin" value={setup.drawerPin} sx={{ width: 110 }}
            onChange={(event) => change({ drawerPin: Number(event.target.value) === 5 ? 5 : 2 })}>
            <MenuItem value={2}>Pin 2</MenuItem>
            <MenuItem value={5}>Pin 5</MenuItem>
          </TextField>
          <FormControlLabel label="Print as image" control={<Checkbox size="small" checked={setup.printAsImage} onChange={(event) => change({ printAsImage: event.target.checked })} />} />
          <FormControlLabel label="UPI QR" control={<Checkbox size="small" checked={setup.printQr} onChange={(event) => change({ printQr: event.target.checked })} />} />
          <Button size="small" variant="outlined" disabled={busy} onClick={onTestPrint}>Test print</Button>
        </>
      )}
    </Box>
  );
}

export interface AddNetworkPrinterProps {
  /** Answers the error text, or null when the printer was added. */
  onAdd: (host: string, port: string) => string | null;
}

export function AddNetworkPrinter({ onAdd }: AddNetworkPrinterProps) {
  const [host, setHost] = useState('');
  const [port, setPort] = useState('9100');
  const [error, setError] = useState('');
  return (
    <Box sx={{ display: 'flex', flexWrap: 'wrap', alignItems: 'flex-start', justifyContent: 'center', gap: 1 }}>
      <TextField size="small" label="Network printer address" placeholder="192.168.1.50" value={host} sx={{ width: 200 }}
        error={Boolean(error)} helperText={error || undefined} onChange={(event) => setHost(event.target.value)} />
      <TextField size="small" label="Port" value={port} sx={{ width: 90 }} onChange={(event) => setPort(event.target.value)} />
      <Button size="small" variant="text" onClick={() => {
        const failure = onAdd(host, port);
        setError(failure ?? '');
        if (!failure) setHost('');
      }}>Add printer</Button>
    </Box>
  );
}
