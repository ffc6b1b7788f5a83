// The billing service's endpoints. The garment module has paths of its own for sales,
// customers, product suggestions and attributes; every other module uses the universal ones.
import { isGarmentModule } from './sessionRules';

export const endpoints = {
  login: '/auth/login',
  refresh: '/auth/refresh',
  myWorkspaces: '/workspaces/mine',
  registerDevice: '/desktop/register-device',
  allocateNumbers: '/desktop/allocate-numbers',
  reserveInvoiceNumber: '/desktop/reserve-invoice-number',
  allocateCreditNoteNumbers: '/desktop/allocate-credit-note-numbers',
  reserveCreditNoteNumber: '/desktop/reserve-credit-note-number',
  creditNotes: '/credit-notes',
  creditNoteByNumber: '/credit-notes/by-number',
  returnableSale: '/credit-notes/returnable',
  syncBootstrap: '/sync/bootstrap',
  syncDelta: '/sync/delta',
  syncStatus: '/sync/status',
  syncSale: '/sync/sale',
  quickAddProduct: '/products/quick-add',
  customSuggest: '/universal/attributes/custom-suggest',
  moduleSetup: '/universal/settings/setup',
  organizationSettings: '/settings/organization',
  shiftOpening: '/shifts/open',
  shiftCashMovement: '/shifts/cash-movements',
  zReports: '/shifts/z-reports',
} as const;

/** {sales} */
export function salesPath(moduleCode: string): string {
  return isGarmentModule(moduleCode) ? '/sales' : '/universal/sales';
}

/** {customers} */
export function customersPath(moduleCode: string): string {
  return isGarmentModule(moduleCode) ? '/customers' : '/universal/customers';
}

/** {suggest} */
export function productSuggestPath(moduleCode: string): string {
  return isGarmentModule(moduleCode) ? '/garment/products/suggest' : '/universal/products/suggest';
}

/** {attributes} */
export function attributesPath(moduleCode: string): string {
  return isGarmentModule(moduleCode) ? '/garment/attributes' : '/universal/attributes';
}

export function saleDraftPath(moduleCode: string): string {
  return `${salesPath(moduleCode)}/save-draft`;
}

export function saleDraftsPath(moduleCode: string): string {
  return `${salesPath(moduleCode)}/drafts`;
}

export function customerPath(moduleCode: string, id: string): string {
  return `${customersPath(moduleCode)}/${encodeURIComponent(id)}`;
}

export function salePath(moduleCode: string, id: string): string {
  return `${salesPath(moduleCode)}/${encodeURIComponent(id)}`;
}

export function saleDraftPathById(moduleCode: string, id: string): string {
  return `${saleDraftsPath(moduleCode)}/${encodeURIComponent(id)}`;
}

/** A final bill of the workspace by its invoice number, for printing again. */
export function saleByNumberPath(moduleCode: string, invoiceNumber: string): string {
  return `${salesPath(moduleCode)}/by-number?invoiceNumber=${encodeURIComponent(invoiceNumber)}`;
}
