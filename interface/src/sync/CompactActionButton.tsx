// A small flat button in its accent colour on a light tint of it, with a running state and a
// count of waiting work. On the narrowest screens only its icon shows.
import type { ReactNode } from 'react';
import Badge from '@mui/material/Badge';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import CircularProgress from '@mui/material/CircularProgress';
import Tooltip from '@mui/material/Tooltip';
import { alpha, useTheme } from '@mui/material/styles';

export interface CompactActionButtonProps {
  label: string;
  icon: ReactNode;
  accent: string;
  hoverText: string;
  running: boolean;
  disabled: boolean;
  onClick: () => void;
  count?: number;
  tone?: 'light' | 'dark';
}

export function CompactActionButton({ label, icon, accent, hoverText, running, disabled, onClick, count = 0, tone = 'light' }: CompactActionButtonProps) {
  const amber = useTheme().palette.warning.main;
  const dark = tone === 'dark';
  const text = running ? `${label}...` : label;
  const countPill = {
    display: { xs: 'none', sm: 'inline-block' },
    ml: 0.75,
    px: 0.75,
    minWidth: 18,
    borderRadius: 999,
    bgcolor: amber,
    color: '#fff',
    fontSize: 11,
    lineHeight: '18px',
    fontWeight: 700,
    textAlign: 'center',
  } as const;
  return (
    // The wrapper keeps the hover text working while the button is disabled.
    <Tooltip title={hoverText} describeChild>
      <Box component="span" sx={{ display: 'inline-flex' }}>
        <Badge
          badgeContent={count}
          max={999}
          sx={{ '& .MuiBadge-badge': { bgcolor: amber, color: '#fff', fontWeight: 700 } }}
        >
          <Button
            size="small"
            aria-label={text}
            disabled={disabled || running}
            onClick={onClick}
            startIcon={running ? <CircularProgress size={14} sx={{ color: dark ? '#fff' : accent }} /> : icon}
            sx={{
              minWidth: 0,
              px: 1.25,
              py: 0.5,
              color: dark ? '#fff' : accent,
              bgcolor: dark ? 'rgba(255,255,255,0.12)' : alpha(accent, 0.08),
              transition: 'transform 120ms ease, background-color 120ms ease',
              '&:hover': { bgcolor: dark ? 'rgba(255,255,255,0.2)' : alpha(accent, 0.16), transform: 'translateY(-1px)' },
              '& .MuiButton-startIcon': { mr: { xs: 0, sm: 0.75 }, ml: { xs: 0, sm: -0.25 } },
            }}
          >
            <Box component="span" sx={{ display: { xs: 'none', sm: 'inline' } }}>{text}</Box>
            {count > 0 && <Box component="span" sx={countPill}>{count}</Box>}
          </Button>
        </Badge>
      </Box>
    </Tooltip>
  );
}
