// The store's UPI id and payee name for the billing screen's payment QR, from the cached
// organisation settings; read again after every sync, which refreshes that cache.
import { useEffect, useState } from 'react';
import { platform as currentPlatform, type Platform } from '../platform';
import { loadOrganizationSettingsCache } from '../sync/referenceCaches';
import type { UpiPayee } from './upiPayment';

export function useUpiPayee(p: Platform = currentPlatform()): UpiPayee | null {
  const [payee, setPayee] = useState<UpiPayee | null>(null);
  useEffect(() => {
    let current = true;
    const read = () => {
      loadOrganizationSettingsCache(undefined, undefined, { platform: p }).then(
        (cached) => { if (current) setPayee((cached?.data ?? null) as UpiPayee | null); },
        () => undefined,
      );
    };
    read();
    window.addEventListener('desktop-sync-complete', read);
    return () => {
      current = false;
      window.removeEventListener('desktop-sync-complete', read);
    };
  }, [p]);
  return payee;
}
