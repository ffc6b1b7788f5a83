// Where the queued work of a workspace goes. Quick-add, the sale and credit note uploads are shared by every
// module; customers and drafts follow the module family.
import { customersPath, endpoints, saleDraftPath } from '../session/serviceEndpoints';

export interface SyncEndpoints {
  customers: string;
  quickAdd: string;
  saveDraft: string;
  syncSale: string;
  creditNotes: string;
}

export function syncEndpointSet(moduleCode: string): SyncEndpoints {
  return {
    customers: customersPath(moduleCode),
    quickAdd: endpoints.quickAddProduct,
    saveDraft: saleDraftPath(moduleCode),
    syncSale: endpoints.syncSale,
    creditNotes: endpoints.creditNotes,
  };
}
