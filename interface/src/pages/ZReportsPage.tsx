// The owner's page of a store's Z reports, day by day: each terminal's closings with the cash
// expected, the cash counted and the difference, with its reason.
import { useCallback, useEffect, useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { useNavigate } from 'react-router';
import { rupeesOf } from '../money/gstSplit';
import { platform } from '../platform';
import { moneyText } from '../print/printNumbers';
import { failureMessage } from '../session/failureMessage';
import { apiClient } from '../session/serviceClient';
import type { TerminalServices } from '../session/terminalServices';
import { indiaClockTime, indiaDay, zReportsOfDay, type ListedZReport } from '../shift/zReportList';
import { PageLayout } from './PageLayout';

export function ZReportsPage({ services }: { services?: TerminalServices }) {
  const navigate = useNavigate();
  const client = services?.client ?? apiClient;
  const [day, setDay] = useState(() => indiaDay((services?.platform ?? platform()).now()));
  const [reports, setReports] = useState<ListedZReport[] | null>(null);
  const [error, setError] = useState('');

  const load = useCallback(async (wanted: string) => {
    setReports(null);
    setError('');
    try {
      setReports(await zReportsOfDay(client(), wanted));
    } catch (failure) {
      setError(failureMessage(failure));
    }
  }, [client]);
  useEffect(() => {
    void load(day);
  }, [day, load]);

  return (
    <PageLayout title="Z reports" services={services}>
      <Box sx={{ display: 'flex', gap: 2, alignItems: 'center', mb: 2 }}>
        <TextField type="date" label="Day" size="small" value={day} onChange={(event) => event.target.value && setDay(event.target.value)}
          slotProps={{ inputLabel: { shrink: true } }} />
        <Button variant="outlined" onClick={() => navigate('/billing')}>Back to billing</Button>
      </Box>
      {error && <Alert severity="error">{error}</Alert>}
      {reports && reports.length === 0 && <Typography color="text.secondary">No Z reports on this day.</Typography>}
      {reports && reports.length > 0 && (
        <Table size="small" aria-label="Z reports of the day">
          <TableHead>
            <TableRow>
              {['Terminal', 'Z No.', 'Cashier', 'Opened', 'Closed', 'Expected cash', 'Counted cash', 'Difference', 'Reason'].map((heading) => (
                <TableCell key={heading}>{heading}</TableCell>
              ))}
            </TableRow>
          </TableHead>
          <TableBody>
            {reports.map((report) => (
              <TableRow key={report.id}>
                <TableCell>{report.deviceId}</TableCell>
                <TableCell>{report.zNumber}</TableCell>
                <TableCell>{report.cashierName}</TableCell>
                <TableCell>{indiaClockTime(report.openedAt)}</TableCell>
                <TableCell>{indiaClockTime(report.closedAt)}</TableCell>
                <TableCell>{moneyText(rupeesOf(report.expectedCash))}</TableCell>
                <TableCell>{moneyText(rupeesOf(report.countedCash))}</TableCell>
                <TableCell sx={{ color: report.difference < 0 ? 'error.main' : undefined, fontWeight: report.difference !== 0 ? 700 : undefined }}>
                  {moneyText(rupeesOf(report.difference))}
                </TableCell>
                <TableCell>{report.differenceReason}</TableCell>
              </TableRow>
            ))}
          </TableBody>
        </Table>
      )}
    </PageLayout>
  );
}
