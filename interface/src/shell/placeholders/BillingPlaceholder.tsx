import { useEffect, useState } from 'react';
import Button from '@mui/material/Button';
import Typography from '@mui/material/Typography';
import { pendingCount } from '../../cache/pendingCount';
import { failureMessage } from '../../session/failureMessage';
import { isGarmentModule, readSession } from '../../session/sessionStore';
import { PlaceholderPage } from './PlaceholderPage';

export const placeholderFailureMessage = 'The billing screen failed while it was displayed.';

// The first real use of the offline cache: entering billing opens it, which creates the file
// and its schema on a new installation.
function usePendingUploads(storeId: string, moduleCode: string): number | null {
  const [count, setCount] = useState<number | null>(null);
  useEffect(() => {
    let current = true;
    pendingCount(storeId, moduleCode).then(
      (waiting) => current && setCount(waiting),
      (failure) => console.warn('Could not count the uploads waiting:', failureMessage(failure)),
    );
    return () => {
      current = false;
    };
  }, [storeId, moduleCode]);
  return count;
}

export function BillingPlaceholder() {
  const [failing, setFailing] = useState(false);
  const { storeId, moduleCode } = readSession();
  const waiting = usePendingUploads(storeId, moduleCode);
  if (failing) throw new Error(placeholderFailureMessage);
  const garment = isGarmentModule(moduleCode);
  return (
    <PlaceholderPage title="Billing">
      <Typography sx={{ mb: 2 }} data-testid="billing-screen">
        {garment ? 'Garment billing screen' : 'Universal billing screen'}
      </Typography>
      {waiting !== null && (
        <Typography color="text.secondary" sx={{ mb: 2 }} data-testid="pending-uploads">
          Waiting to upload: {waiting}
        </Typography>
      )}
      <Button variant="text" color="error" onClick={() => setFailing(true)}>
        Fail while displayed
      </Button>
    </PlaceholderPage>
  );
}
