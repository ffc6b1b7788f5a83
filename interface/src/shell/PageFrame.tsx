// Route "/billing": the billing screen of the session's module under the page header, exactly
// one window high. Entering it with a workspace starts a background sync.
import Box from '@mui/material/Box';
import { GarmentBillingScreen } from '../billing/screens/GarmentBillingScreen';
import { UniversalBillingScreen } from '../billing/screens/UniversalBillingScreen';
import { PageHeader } from '../pages/PageHeader';
import { isGarmentModule, readSession } from '../session/sessionStore';
import { useBackgroundSync } from './useBackgroundSync';

export function PageFrame() {
  const { storeId, moduleCode } = readSession();
  useBackgroundSync(storeId, moduleCode);
  // A new workspace starts a new bill on a fresh screen.
  const workspace = `${storeId}:${moduleCode}`;
  return (
    <Box sx={{ height: '100vh', display: 'flex', flexDirection: 'column', overflow: 'hidden', bgcolor: 'background.default' }}>
      <Box sx={{ position: 'relative', zIndex: 2, boxShadow: '0 4px 24px rgba(15, 23, 42, 0.12)' }}>
        <PageHeader title="Tavorin" />
      </Box>
      <Box sx={{ flex: 1, minHeight: 0, overflow: 'hidden' }}>
        {isGarmentModule(moduleCode) ? <GarmentBillingScreen key={workspace} /> : <UniversalBillingScreen key={workspace} />}
      </Box>
    </Box>
  );
}
