// The "Billing Columns" menu: which columns the cart grid shows.
import { useState } from 'react';
import Box from '@mui/material/Box';
import Checkbox from '@mui/material/Checkbox';
import FormControlLabel from '@mui/material/FormControlLabel';
import IconButton from '@mui/material/IconButton';
import Menu from '@mui/material/Menu';
import Typography from '@mui/material/Typography';
import ViewColumnOutlined from '@mui/icons-material/ViewColumnOutlined';

export interface ColumnMenuEntry {
  id: string;
  label: string;
  checked: boolean;
  /** Columns the grid always shows. */
  locked: boolean;
  /** A field the organisation defined for its module. */
  custom?: boolean;
}

export interface BillingColumnsMenuProps {
  entries: ColumnMenuEntry[];
  onToggle: (id: string) => void;
}

export function BillingColumnsMenu({ entries, onToggle }: BillingColumnsMenuProps) {
  const [anchor, setAnchor] = useState<HTMLElement | null>(null);
  return (
    <>
      <IconButton aria-label="Billing Columns" color="primary" sx={{ bgcolor: 'rgba(79, 70, 229, 0.08)' }}
        onClick={(event) => setAnchor(event.currentTarget)}>
        <ViewColumnOutlined />
      </IconButton>
      <Menu anchorEl={anchor} open={anchor !== null} onClose={() => setAnchor(null)}>
        <Box sx={{ px: 2, py: 1 }}>
          <Typography variant="caption" sx={{ color: 'text.secondary' }}>Billing Columns</Typography>
          <Box sx={{ maxHeight: 320, overflowY: 'auto', display: 'flex', flexDirection: 'column' }}>
            {entries.map((entry) => (
              <FormControlLabel
                key={entry.id}
                label={entry.label}
                disabled={entry.locked}
                sx={{ '& .MuiFormControlLabel-label': { color: entry.locked ? 'text.secondary' : undefined } }}
                control={(
                  <Checkbox size="small" color={entry.custom ? 'secondary' : 'primary'} checked={entry.locked || entry.checked}
                    onChange={() => {
                      if (!entry.locked) onToggle(entry.id);
                    }} />
                )}
              />
            ))}
          </Box>
        </Box>
      </Menu>
    </>
  );
}
