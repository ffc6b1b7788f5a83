// The state of the one bill on a billing screen, and what starting a new bill sets back. Pure:
// the clock comes in as a number so a test can pin it.
import type { PrintableBill } from '../../print/printDocument';
import type { CartLine, DiscountMode, PaymentMode } from '../../money/cartLine';
import type { CustomerRecord, InvoiceType, SaleStatus } from '../save/salePayload';
import type { PendingExchange } from '../returns/exchange';

/** The saved draft now on screen; a final save replaces it. */
export interface LoadedDraft {
  id: string;
  invoiceNumber: string;
  isOffline: boolean;
}

/** A note (info) tells the cashier of a change made for them, neither a success nor a failure. */
export type ToastSeverity = 'success' | 'info' | 'error';

export interface Toast {
  open: boolean;
  message: string;
  severity: ToastSeverity;
  /** Stays until the cashier closes it: what it says needs doing (a bill that did not print). */
  stays?: boolean;
}

export interface BillState {
  cart: CartLine[];
  barcode: string;
  itemSearchInput: string;
  /** Search results, already shaped as cart lines. */
  productOptions: CartLine[];
  isSearching: boolean;
  customerNameInput: string;
  customerOptions: CustomerRecord[];
  isCustomerSearching: boolean;
  selectedCustomer: CustomerRecord | null;
  mobileNo: string;
  invoiceType: InvoiceType;
  customerGstin: string;
  invoiceNumber: string;
  /**
   * The number on screen is the clock-made placeholder: reserved nowhere, so a save waits for
   * the reservation instead. A reserved, typed or loaded number clears it.
   */
  invoiceNumberIsPlaceholder: boolean;
  /** Shown and editable, but neither saved nor printed: a print carries the date of saving. */
  billingDate: string;
  tableDiscountMode: DiscountMode;
  /** The "Extra Discount" field as typed. */
  globalDiscount: number | string;
  globalDiscountType: DiscountMode;
  cashTendered: string;
  paymentModes: PaymentMode[];
  loadedDraft: LoadedDraft | null;
  /** Goods taken back whose credit goes against this bill; saved with it. */
  exchange: PendingExchange | null;
  isQuickAddOpen: boolean;
  unknownBarcode: string;
  /** Each increase makes the drafts dialog reload. */
  draftRefreshTrigger: number;
  saveLoading: SaleStatus | null;
  printModalOpen: boolean;
  printData: PrintableBill | null;
  toast: Toast;
}

/** What a bill shows until its reserved number arrives, or for good when none can be had. */
export function placeholderInvoiceNumber(now: number): string {
  return `INV-${String(Math.trunc(now)).slice(-6)}`;
}

// India keeps one time zone, five and a half hours ahead of UTC, with no summer time.
const INDIA_OFFSET_MS = 330 * 60 * 1000;

/**
 * Today in India as YYYY-MM-DD: the day of supply, which a GST invoice carries. Before 05:30 in
 * India, UTC is still on the day before.
 */
export function billingDateOf(now: number): string {
  return new Date(now + INDIA_OFFSET_MS).toISOString().slice(0, 10);
}

/**
 * The keys a new bill sets back, with their values. The barcode and item search fields are not
 * among them: a scanner or a cashier may be typing the next bill's first item while the last
 * one is saved.
 */
function clearedBill(now: number) {
  return {
    cart: [],
    customerNameInput: '',
    customerOptions: [],
    selectedCustomer: null,
    mobileNo: '',
    invoiceType: 'B2C',
    customerGstin: '',
    invoiceNumber: placeholderInvoiceNumber(now),
    invoiceNumberIsPlaceholder: true,
    tableDiscountMode: 'amount',
    globalDiscount: 0,
    globalDiscountType: 'amount',
    cashTendered: '',
    paymentModes: [],
    loadedDraft: null,
    exchange: null,
  } satisfies Partial<BillState>;
}

export function initialBillState(now: number): BillState {
  return {
    ...clearedBill(now),
    barcode: '',
    itemSearchInput: '',
    productOptions: [],
    isSearching: false,
    isCustomerSearching: false,
    billingDate: billingDateOf(now),
    isQuickAddOpen: false,
    unknownBarcode: '',
    draftRefreshTrigger: 0,
    saveLoading: null,
    printModalOpen: false,
    printData: null,
    toast: { open: false, message: '', severity: 'success' },
  };
}

/**
 * A new bill. The billing date, the print dialog, quick-add and the notification stay as they
 * are: a bill saved a moment ago is still being printed while the next one starts.
 */
export function resetBill(state: BillState, now: number): BillState {
  return { ...state, ...clearedBill(now) };
}

export function showToast(state: BillState, message: string, severity: ToastSeverity, stays = false): BillState {
  return { ...state, toast: { open: true, message, severity, ...(stays ? { stays } : {}) } };
}

/**
 * A customer chosen from a list sets the invoice type from what the customer is; free text or
 * nothing leaves a retail bill with no customer, keeping the name as typed.
 */
export function selectCustomer(state: BillState, choice: CustomerRecord | string | null | undefined): BillState {
  if (typeof choice !== 'object' || choice === null) {
    return { ...state, selectedCustomer: null, mobileNo: '', customerGstin: '', invoiceType: 'B2C' };
  }
  const gstin = textOf(choice.gstin);
  const isBusiness = choice.customerType === 'business' || gstin !== '';
  return {
    ...state,
    selectedCustomer: choice,
    customerNameInput: textOf(choice.name),
    mobileNo: textOf(choice.phone),
    invoiceType: isBusiness ? 'B2B' : 'B2C',
    customerGstin: isBusiness ? gstin : '',
  };
}

function textOf(value: unknown): string {
  return value === null || value === undefined ? '' : String(value);
}

/** The values a screen sees: the loaded draft and the number's origin stay inside, since only a save acts on them. */
export function shownBillState(state: BillState): Omit<BillState, 'loadedDraft' | 'invoiceNumberIsPlaceholder'> {
  const shown: Partial<BillState> = { ...state };
  delete shown.loadedDraft;
  delete shown.invoiceNumberIsPlaceholder;
  return shown as Omit<BillState, 'loadedDraft' | 'invoiceNumberIsPlaceholder'>;
}
