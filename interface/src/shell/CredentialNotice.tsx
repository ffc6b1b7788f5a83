// Without a protected credential store the tokens are kept in memory only; the cashier has to
// know that closing the app signs them out.
import { useState } from 'react';
import Alert from '@mui/material/Alert';
import { useTokensOutliveThisRun } from '../session/useTokenProtection';

export const credentialNoticeText =
  'No protected credential store is available: your sign-in lasts only until the app closes.';

export function CredentialNotice() {
  const protectedStore = useTokensOutliveThisRun();
  const [dismissed, setDismissed] = useState(false);
  if (protectedStore || dismissed) return null;
  return (
    <Alert
      severity="warning"
      onClose={() => setDismissed(true)}
      sx={{ position: 'fixed', left: 16, bottom: 16, maxWidth: 420, zIndex: (theme) => theme.zIndex.snackbar, boxShadow: 2 }}
    >
      {credentialNoticeText}
    </Alert>
  );
}
