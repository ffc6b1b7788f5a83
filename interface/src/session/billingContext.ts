// What the workspace of a billing screen decides when the screen opens: which module family it
// bills for, and where its sales report lives in the organisation's web application.
import { isGarmentContext, isUniversalContext, resolveRoute, universalModuleBase } from './moduleCatalogue';

/** The route of the billing screens inside the terminal. */
const BILLING_ROUTE = '/billing';

export interface BillingContext {
  isGarmentContext: boolean;
  /** Whether a sale may change a customer's GSTIN and type on the service. */
  isUniversalContext: boolean;
  salesReportRoute: string;
}

export function billingContext(moduleCode: string): BillingContext {
  const resolved = resolveRoute(BILLING_ROUTE, moduleCode);
  const garment = isGarmentContext(resolved, moduleCode);
  return {
    isGarmentContext: garment,
    isUniversalContext: isUniversalContext(resolved, moduleCode),
    salesReportRoute: garment ? '/business/garments/reports/sales' : `${universalModuleBase(moduleCode)}/reports/sales`,
  };
}

/** The invoice to edit, named by the "edit" parameter of the billing route. */
export function editInvoiceIdOf(search: string): string | null {
  return new URLSearchParams(search).get('edit') || null;
}

/**
 * Business paths name screens of the organisation's web application, which the terminal does
 * not have: a request to go there leaves the cashier where they are.
 */
export function navigatorFor(navigate?: (target: string) => void): (target: string) => void {
  return (target) => {
    if (target.startsWith('/business')) return;
    navigate?.(target);
  };
}
