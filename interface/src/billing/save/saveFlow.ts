// Saving the bill on screen as a final invoice or a draft: the checks the cashier hears of at
// once, the customer the bill belongs to, the sale payload and the save itself. The bill on
// screen is never changed here; the outcome says what the screen should show next.
import { platform } from '../../platform';
import { apiClient } from '../../session/serviceClient';
import { serviceMessage } from '../../session/failureMessage';
import type { TerminalServices } from '../../session/terminalServices';
import type { BillState, ToastSeverity } from '../controller/billState';
import type { BillTotals } from '../../money/billTotals';
import { resolveSaleCustomer } from './customerResolution';
import { printableBill, type PrintableSale } from '../controller/printableBill';
import { buildSalePayload, type CustomerRecord, type SalePayload, type SaleStatus } from './salePayload';
import { saveBill } from './saveBill';
import type { TenderBalance } from '../../money/tender';
import { GSTIN_TOO_SHORT, gstinProblem, normalisedGstin } from '../../money/gstin';
import { isPendingUpi } from '../controller/cartEdits';

export const CART_IS_EMPTY = 'Cart is empty.';
export const GSTIN_REQUIRED = 'Please enter a valid 15-digit GSTIN for Tax Invoices.';
export const FAILED_TO_SAVE = 'Failed to save. Please try again.';

const savedMessages = {
  final: { online: 'Invoice saved successfully.', offline: 'Invoice saved offline. It will sync when you reconnect.' },
  draft: { online: 'Draft saved successfully.', offline: 'Draft saved offline. It will sync when you reconnect.' },
};
const DRAFT_WITHOUT_CUSTOMER = 'Draft saved. Customer was not linked — select from the list to attach next time.';

/** The bill as it stood when a save was pressed, with its derived figures. */
export type BillAtSave = BillState & TenderBalance & { totals: BillTotals };

export interface SaveOutcome {
  saved: boolean;
  message: string;
  severity: ToastSeverity;
  /** The printable bill of a saved final sale. */
  printData: PrintableSale | null;
  /** The customer the bill was matched with, once the customer resolution found one. */
  matchedCustomer: CustomerRecord | null;
  /** Where a saved bill went. */
  mode?: 'online' | 'offline';
}

/** A refusal before anything is looked up, or null when the bill may be saved. */
export const UPI_PENDING = 'The UPI payment is pending: confirm it once the money has arrived.';

export function saveRefusal(bill: Pick<BillState, 'cart' | 'invoiceType' | 'customerGstin'> & Partial<Pick<BillState, 'paymentModes'>>, status: SaleStatus = 'final'): string | null {
  if (bill.cart.length === 0) return CART_IS_EMPTY;
  if (bill.invoiceType === 'B2B') {
    const problem = gstinProblem(bill.customerGstin);
    if (problem) return problem === GSTIN_TOO_SHORT ? GSTIN_REQUIRED : problem;
  }
  // A draft may wait for the money; a final bill may not count money that has not arrived.
  if (status === 'final' && (bill.paymentModes ?? []).some(isPendingUpi)) return UPI_PENDING;
  return null;
}

/**
 * The customer fields after the customer resolution: the matched record replaces the chosen one
 * and its name the typed one, so a save that fails and is tried again names the customer as
 * the service now holds it.
 */
export function withMatchedCustomer(state: BillState, matched: CustomerRecord | null): BillState {
  if (!matched) return state;
  const sameCustomer = state.selectedCustomer !== null && matched.id === state.selectedCustomer.id;
  const matchedName = typeof matched.name === 'string' ? matched.name : '';
  const renamed = matchedName !== '' && matchedName !== state.customerNameInput.trim();
  return {
    ...state,
    selectedCustomer: sameCustomer ? matched : state.selectedCustomer,
    customerNameInput: renamed ? matchedName : state.customerNameInput,
  };
}

function failed(message: string, matchedCustomer: CustomerRecord | null): SaveOutcome {
  return { saved: false, message, severity: 'error', printData: null, matchedCustomer };
}

export async function runSaveFlow(
  bill: BillAtSave,
  status: SaleStatus,
  isUniversalContext: boolean,
  services: TerminalServices = { platform: platform(), client: apiClient },
  /**
   * A step between building the sale and saving it, once the customer is settled: an exchange
   * records its credit note there and names it on the sale. A failure stops the save.
   */
  beforeSave?: (payload: SalePayload) => Promise<SalePayload>,
): Promise<SaveOutcome> {
  let matchedCustomer: CustomerRecord | null = null;
  try {
    const resolution = await resolveSaleCustomer({
      selectedCustomer: bill.selectedCustomer,
      enteredName: bill.customerNameInput.trim(),
      enteredPhone: bill.mobileNo.trim(),
      enteredGstin: normalisedGstin(bill.customerGstin),
      invoiceType: bill.invoiceType,
      isUniversalContext,
      saveStatus: status,
    }, services);
    if (resolution.error) return failed(resolution.error, null);
    matchedCustomer = resolution.matchedCustomer;

    const built = buildSalePayload({
      invoiceNumber: bill.invoiceNumber,
      customerId: resolution.finalCustomerId,
      customerName: bill.customerNameInput,
      customerPhone: bill.mobileNo,
      customerGstin: normalisedGstin(bill.customerGstin),
      invoiceType: bill.invoiceType,
      cart: bill.cart,
      totals: bill.totals,
      tableDiscountMode: bill.tableDiscountMode,
      globalDiscount: bill.globalDiscount,
      globalDiscountType: bill.globalDiscountType,
      cashTendered: bill.cashTendered,
      paymentModes: bill.paymentModes,
      status,
    });
    const payload = beforeSave ? await beforeSave(built) : built;
    // A final sale replaces the draft it was loaded from; a draft replaces nothing.
    const source = status === 'final'
      ? { sourceDraftId: bill.loadedDraft?.id || null, sourceDraftInvoiceNumber: bill.loadedDraft?.invoiceNumber || bill.invoiceNumber }
      : {};
    const saved = await saveBill({ status, payload, ...source }, services);
    const invoiceNumber = saved.invoiceNumber || payload.invoiceNumber;

    if (status === 'final') {
      const printData = printableBill(bill, invoiceNumber, new Date(services.platform.now()));
      return { saved: true, message: savedMessages.final[saved.mode], severity: 'success', printData, matchedCustomer, mode: saved.mode };
    }
    const message = saved.mode === 'online' && resolution.usedWalkInFallback ? DRAFT_WITHOUT_CUSTOMER : savedMessages.draft[saved.mode];
    return { saved: true, message, severity: 'success', printData: null, matchedCustomer };
  } catch (failure) {
    return failed(serviceMessage(failure) || FAILED_TO_SAVE, matchedCustomer);
  }
}
