// A shift report on screen: its sections as label and amount, as the printed report lists them.
import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';
import type { ReportSection } from './reportRows';

export function ShiftReportView({ sections }: { sections: readonly ReportSection[] }) {
  return (
    <Box sx={{ display: 'grid', gap: 1.5 }}>
      {sections.map((section) => (
        <Box key={section.title} component="section" aria-label={section.title}>
          <Typography variant="subtitle2" sx={{ fontWeight: 700 }}>{section.title}</Typography>
          {section.rows.map((row) => (
            <Box key={row.label} sx={{ display: 'flex', justifyContent: 'space-between', gap: 2 }}>
              <Typography variant="body2">{row.label}</Typography>
              <Typography variant="body2" sx={{ fontVariantNumeric: 'tabular-nums' }}>{row.value}</Typography>
            </Box>
          ))}
        </Box>
      ))}
    </Box>
  );
}
