// The billing screens lay themselves out in exactly one window height and scroll inside their
// own panels; every other screen is a plain page that scrolls as a whole.
import type { ReactNode } from 'react';
import Box from '@mui/material/Box';
import { useMatch } from 'react-router';

export function RootContainer({ children }: { children: ReactNode }) {
  const onBilling = useMatch('/billing') !== null;
  return (
    <Box data-testid="root-container" sx={onBilling ? { height: '100vh', overflow: 'hidden' } : undefined}>
      {children}
    </Box>
  );
}
