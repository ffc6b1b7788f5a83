import { useState } from 'react';
import Button from '@mui/material/Button';
import Stack from '@mui/material/Stack';
import Typography from '@mui/material/Typography';
import { isGarmentModule, readSession } from '../../session/sessionStore';
import { PlaceholderPage } from './PlaceholderPage';
import { SessionActions } from './SessionActions';

export const placeholderFailureMessage = 'The billing screen failed while it was displayed.';

export function BillingPlaceholder() {
  const [failing, setFailing] = useState(false);
  if (failing) throw new Error(placeholderFailureMessage);
  const garment = isGarmentModule(readSession().moduleCode);
  return (
    <PlaceholderPage title="Billing">
      <Typography sx={{ mb: 2 }} data-testid="billing-screen">
        {garment ? 'Garment billing screen' : 'Universal billing screen'}
      </Typography>
      <Stack direction="row" sx={{ gap: 1 }}>
        <SessionActions switchStore />
        <Button variant="text" color="error" onClick={() => setFailing(true)}>
          Fail while displayed
        </Button>
      </Stack>
    </PlaceholderPage>
  );
}
