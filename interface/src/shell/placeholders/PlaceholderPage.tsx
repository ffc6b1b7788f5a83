// Stand-in for the billing screens until they are built: it names the screen and shows the
// session it was displayed with.
import type { ReactNode } from 'react';
import Box from '@mui/material/Box';
import Card from '@mui/material/Card';
import Typography from '@mui/material/Typography';
import { readSession, sessionState, type SessionState } from '../../session/sessionStore';

const stateLabels: Record<SessionState, string> = {
  signedOut: 'signed out',
  signedInWithoutWorkspace: 'signed in without workspace',
  working: 'working',
};

export function PlaceholderPage({ title, children }: { title: string; children?: ReactNode }) {
  const session = readSession();
  const facts: [string, string][] = [
    ['Session state', stateLabels[sessionState(session)]],
    ['Role', session.role],
    ['User', String(session.user?.name ?? session.user?.email ?? '')],
    ['Store', session.storeName || session.storeId],
    ['Module', session.moduleCode],
  ];
  return (
    <Box sx={{ p: 3, display: 'flex', justifyContent: 'center' }}>
      <Card sx={{ width: '100%', maxWidth: 560, p: 3, borderRadius: 3 }}>
        <Typography variant="h4" component="h2" sx={{ mb: 2 }}>
          {title}
        </Typography>
        <Box component="dl" sx={{ display: 'grid', gridTemplateColumns: 'max-content 1fr', columnGap: 2, rowGap: 0.5, mb: 3 }}>
          {facts.map(([label, value]) => (
            <Box key={label} sx={{ display: 'contents' }}>
              <Typography component="dt" color="text.secondary">
                {label}
              </Typography>
              <Typography component="dd" data-testid={`session-${label.toLowerCase().replace(' ', '-')}`} sx={{ m: 0 }}>
                {value || '—'}
              </Typography>
            </Box>
          ))}
        </Box>
        {children}
      </Card>
    </Box>
  );
}
