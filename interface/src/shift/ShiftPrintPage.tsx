// A shift document as it prints on a receipt roll or on A4: its title, the shift it belongs to,
// and each section's rows of label and amount.
import Box from '@mui/material/Box';
import type { ReportRow } from './reportRows';
import type { ShiftPrint } from './shiftPrint';

const rowLook = { display: 'flex', flexWrap: 'wrap', justifyContent: 'space-between', columnGap: '8px' } as const;

function Rows({ rows }: { rows: readonly ReportRow[] }) {
  return rows.map((row) => (
    <Box key={row.label} sx={rowLook}>
      <span>{row.label}</span>
      <Box component="span" sx={{ ml: 'auto', textAlign: 'right', overflowWrap: 'anywhere' }}>{row.value}</Box>
    </Box>
  ));
}

export function ShiftPrintPage({ print }: { print: ShiftPrint }) {
  return (
    <Box data-testid="shift-print">
      <Box sx={{ textAlign: 'center', fontWeight: 'bold', fontSize: '1.4em', mb: '6px' }}>{print.title}</Box>
      <Box sx={{ borderTop: '3px double black', borderBottom: '1px solid black', py: '4px' }}>
        <Rows rows={print.heading} />
      </Box>
      {print.sections.map((section) => (
        <Box key={section.title} component="section" sx={{ borderBottom: '1px dashed black', py: '4px' }}>
          <Box sx={{ fontWeight: 'bold' }}>{section.title}</Box>
          <Rows rows={section.rows} />
        </Box>
      ))}
    </Box>
  );
}
