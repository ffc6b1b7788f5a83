// A page under the page header: a column at least the window's height on the page background.
import type { ReactNode } from 'react';
import Box from '@mui/material/Box';
import { PageHeader, type PageHeaderProps } from './PageHeader';

export interface PageLayoutProps extends PageHeaderProps {
  centred?: boolean;
  children: ReactNode;
}

export function PageLayout({ centred = false, children, ...header }: PageLayoutProps) {
  return (
    <Box sx={{ display: 'flex', flexDirection: 'column', minHeight: '100vh' }}>
      <PageHeader {...header} />
      <Box component="main" sx={{ flex: 1, p: { xs: 2, md: 3 }, ...(centred ? { display: 'flex', justifyContent: 'center' } : {}) }}>
        {children}
      </Box>
    </Box>
  );
}
