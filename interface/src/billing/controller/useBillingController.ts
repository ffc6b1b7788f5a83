// The billing controller: the one bill a billing screen builds, and every action the screen
// offers on it. The decisions live in the logic modules; this hook holds the state, runs the
// debounced searches and the saves, and drops answers that arrive for a bill or text since
// replaced. Every item scanned or picked lands on exactly one bill: while a save runs, the bill
// it copied stays as it was and new items wait for the next bill (or for this one again, when
// the save fails).
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type SetStateAction } from 'react';
import { platform } from '../../platform';
import { reserveInvoiceNumberIfAny, returnInvoiceNumber } from '../../cache/invoicePool';
import { guardBillOnScreen } from '../../session/billOnScreen';
import { failureMessage } from '../../session/failureMessage';
import { apiClient } from '../../session/serviceClient';
import { readSession } from '../../session/sessionStore';
import type { TerminalServices } from '../../session/terminalServices';
import { SYNC_COMPLETE_EVENT } from '../../sync/useSyncStatusControl';
import { lastKnownReachability } from '../../session/reachability';
import { billingContext, editInvoiceIdOf, navigatorFor } from '../../session/billingContext';
import { findCustomerByMobile, findCustomers, findProducts, MOBILE_LOOKUP_LENGTH, scanBarcode } from './billingSearches';
import { initialBillState, resetBill, selectCustomer, shownBillState, showToast, type BillState } from './billState';
import { billTotals } from '../../money/billTotals';
import type { CartLine } from '../../money/cartLine';
import {
  addPaymentMode as withPaymentMode, addToCart as withLine, newLineId, removePaymentMode as withoutPaymentMode,
  updatePaymentMode as withPaymentModeChange, confirmPaymentMode as withPaymentConfirmed, updateRow as withRowChange, type EditableLineField,
} from './cartEdits';
import { catalogueLine } from './productLine';
import { correctionNote, serviceChanges, withServiceChanges } from './serviceCorrection';
import { submitQuickAdd as submitQuickAddWith, type SubmitQuickAdd } from '../quickAdd/quickAddSubmit';
import type { CustomerRecord, SaleStatus } from '../save/salePayload';
import { isBillOnScreen, loadedBill, loadInvoiceForEditing, type SavedBill } from '../drafts/savedBillLoading';
import { FAILED_TO_SAVE, runSaveFlow, saveRefusal, withMatchedCustomer } from '../save/saveFlow';
import { prefilledCash, tenderBalance } from '../../money/tender';
import { amountDue, EXCHANGE_CREDIT_SAVED, EXCHANGE_NOT_AS_DRAFT, type PendingExchange } from '../returns/exchange';
import { runExchangeSave } from '../returns/exchangeSave';

/** Searches wait this long after the last keystroke. */
export const SEARCH_DEBOUNCE_MS = 300;
/** A search still running this long after it was sent shows that it is busy. */
export const SEARCHING_SIGN_DELAY_MS = 200;
const MIN_SEARCH_LENGTH = 2;

export interface BillingControllerOptions {
  /** The invoice to edit; by default the "edit" parameter of the page's address. */
  editInvoiceId?: string | null;
  /** Where the sales report route is asked for. */
  navigate?: (target: string) => void;
}

type BillValue<K extends keyof BillState> = SetStateAction<BillState[K]>;

function valueOf<T>(action: SetStateAction<T>, current: T): T {
  return typeof action === 'function' ? (action as (previous: T) => T)(current) : action;
}

function defaultEditInvoiceId(): string | null {
  return typeof window === 'undefined' ? null : editInvoiceIdOf(window.location.search);
}

export function useBillingController(
  services: TerminalServices = { platform: platform(), client: apiClient },
  options: BillingControllerOptions = {},
) {
  // The services of the first render serve for the controller's life.
  const [{ platform: p, client }] = useState(services);
  const servicesRef = useRef<TerminalServices>({ platform: p, client });
  const [editInvoiceId] = useState(() => (options.editInvoiceId !== undefined ? options.editInvoiceId : defaultEditInvoiceId()));
  const [context] = useState(() => billingContext(readSession().moduleCode));
  const navigateRef = useRef(navigatorFor(options.navigate));
  navigateRef.current = navigatorFor(options.navigate);

  const [state, setState] = useState(() => initialBillState(p.now()));
  const stateRef = useRef(state);
  stateRef.current = state;

  const totals = useMemo(
    () => billTotals(state.cart, state.tableDiscountMode, state.globalDiscount, state.globalDiscountType),
    [state.cart, state.tableDiscountMode, state.globalDiscount, state.globalDiscountType],
  );
  // An exchange's credit pays part of the bill: the tender is what is left to pay.
  const due = amountDue(state.exchange, totals.net);
  const { cashReturn, creditAmount } = tenderBalance(due, state.cashTendered, state.paymentModes);

  const update = useCallback((change: (current: BillState) => BillState) => setState(change), []);
  const setKey = useCallback(<K extends keyof BillState>(key: K, action: BillValue<K>) => {
    setState((current) => ({ ...current, [key]: valueOf(action, current[key]) }));
  }, []);

  // Each new or loaded bill bumps this, so a reservation or lookup started for an earlier bill
  // never changes the one now on screen.
  const billGeneration = useRef(0);
  // The reservation of the new bill on screen; a save of that bill waits for it while the
  // service is thought to answer.
  const reservation = useRef<{ generation: number; number: Promise<string | null>; settled: boolean } | null>(null);
  const startNewBill = useCallback(() => {
    const generation = ++billGeneration.current;
    update((current) => resetBill(current, p.now()));
    const number = reserveInvoiceNumberIfAny(p, client).catch(() => null);
    const pending = { generation, number, settled: false };
    reservation.current = pending;
    void number.then((invoiceNumber) => {
      pending.settled = true;
      // A number the cashier typed meanwhile stays.
      if (invoiceNumber && generation === billGeneration.current) {
        update((current) => (current.invoiceNumberIsPlaceholder
          ? { ...current, invoiceNumber, invoiceNumberIsPlaceholder: false } : current));
      }
    });
  }, [p, client, update]);

  /** The reserved number for a bill showing the placeholder: the one in flight, else none yet. */
  const reservedNumberFor = useCallback(async (bill: BillState): Promise<string> => {
    if (!bill.invoiceNumberIsPlaceholder) return bill.invoiceNumber;
    const pending = reservation.current;
    // A reservation sent to a service since found out of reach waits for the connection
    // time-out; the save takes a number of its own instead (offline: the pool's).
    const waitable = pending && pending.generation === billGeneration.current
      && (pending.settled || lastKnownReachability());
    const reserved = waitable ? await pending.number : null;
    // No number: the save reserves one itself (the service's, or the pool's offline).
    return reserved ?? '';
  }, []);

  const handleLoadDraft = useCallback((bill: SavedBill) => {
    billGeneration.current += 1;
    update((current) => ({ ...current, ...loadedBill(bill, current, newLineId), invoiceNumberIsPlaceholder: false }));
  }, [update]);

  // The question before a bill with lines is thrown away; its answer comes from the dialog.
  const [discardQuestionLines, setDiscardQuestionLines] = useState(0);
  const discardAnswer = useRef<((discard: boolean) => void) | null>(null);
  const answerDiscardQuestion = useCallback((discard: boolean) => {
    const answer = discardAnswer.current;
    discardAnswer.current = null;
    setDiscardQuestionLines(0);
    answer?.(discard);
  }, []);
  const askToDiscard = useCallback((): Promise<boolean> => {
    const lines = stateRef.current.cart.length;
    if (lines === 0) return Promise.resolve(true);
    // A question asked again while one is open: the earlier one is answered "keep".
    discardAnswer.current?.(false);
    return new Promise((resolve) => {
      discardAnswer.current = resolve;
      setDiscardQuestionLines(lines);
    });
  }, []);

  /** The pool's number reserved for the bill on screen goes back: that bill was never saved nor printed. */
  const returnUnusedNumber = useCallback(async () => {
    const bill = stateRef.current;
    const pending = reservation.current;
    if (!pending || pending.generation !== billGeneration.current || bill.invoiceNumberIsPlaceholder) return;
    const reserved = await pending.number;
    if (!reserved || reserved !== bill.invoiceNumber) return;
    try {
      await returnInvoiceNumber(reserved, p);
    } catch (failure) {
      console.warn('Returning an unused invoice number failed:', failureMessage(failure));
    }
  }, [p]);

  /** Asks before the bill on screen goes, when it has lines; true once it may go. */
  const discardBillOnScreen = useCallback(async (): Promise<boolean> => {
    if (!(await askToDiscard())) return false;
    await returnUnusedNumber();
    return true;
  }, [askToDiscard, returnUnusedNumber]);

  useEffect(() => guardBillOnScreen(discardBillOnScreen), [discardBillOnScreen]);

  const newBill = useCallback(async () => {
    if (await discardBillOnScreen()) startNewBill();
  }, [discardBillOnScreen, startNewBill]);

  /** A draft or saved bill the cashier picked takes the place of the bill on screen, once that may go. */
  const loadBill = useCallback(async (bill: SavedBill) => {
    if (await discardBillOnScreen()) handleLoadDraft(bill);
  }, [discardBillOnScreen, handleLoadDraft]);

  const handleDraftDeleted = useCallback((deleted: { id?: unknown; invoiceNumber?: unknown } | null | undefined) => {
    const { loadedDraft, invoiceNumber } = stateRef.current;
    if (isBillOnScreen(deleted, loadedDraft, invoiceNumber)) startNewBill();
  }, [startNewBill]);

  // Opening: a new bill, or the invoice to edit; the drafts list follows every finished sync.
  const opened = useRef(false);
  useEffect(() => {
    if (opened.current) return;
    opened.current = true;
    if (!editInvoiceId) {
      startNewBill();
      return;
    }
    void loadInvoiceForEditing(editInvoiceId, servicesRef.current).then((bill) => {
      if (bill) handleLoadDraft(bill);
    });
  }, [editInvoiceId, startNewBill, handleLoadDraft]);

  useEffect(() => {
    const reloadDrafts = () => update((current) => ({ ...current, draftRefreshTrigger: current.draftRefreshTrigger + 1 }));
    window.addEventListener(SYNC_COMPLETE_EVENT, reloadDrafts);
    return () => window.removeEventListener(SYNC_COMPLETE_EVENT, reloadDrafts);
  }, [update]);

  // Cash follows what is due while the bill is paid all in cash.
  const paymentModeCount = state.paymentModes.length;
  useEffect(() => {
    update((current) => {
      const cashTendered = prefilledCash(due, paymentModeCount, current.cashTendered);
      return cashTendered === current.cashTendered ? current : { ...current, cashTendered };
    });
  }, [due, paymentModeCount, update]);

  // Item search as the cashier types. The wait starts as the text is drawn, not after the next
  // paint, which a software-rendered counter may hold back for a frame or more.
  const itemSearchRun = useRef(0);
  const itemSearchInput = state.itemSearchInput;
  useLayoutEffect(() => {
    const run = ++itemSearchRun.current;
    if (itemSearchInput.length < MIN_SEARCH_LENGTH) {
      update((current) => (current.productOptions.length === 0 && !current.isSearching
        ? current : { ...current, productOptions: [], isSearching: false }));
      return undefined;
    }
    const timer = setTimeout(() => {
      // The busy sign only for a search that takes a while: a quick one would flash it, and each
      // redraw of the bar costs a software-rendered counter time the answer is waiting for.
      const busySign = setTimeout(() => {
        if (run === itemSearchRun.current) update((current) => ({ ...current, isSearching: true }));
      }, SEARCHING_SIGN_DELAY_MS);
      const settle = (productOptions?: CartLine[]) => {
        clearTimeout(busySign);
        if (run !== itemSearchRun.current) return;
        update((current) => ({ ...current, isSearching: false, productOptions: productOptions ?? current.productOptions }));
      };
      findProducts(itemSearchInput, servicesRef.current)
        .then((found) => settle(found.map(catalogueLine)))
        .catch((failure) => {
          console.warn('Search API failed', failureMessage(failure));
          settle();
        });
    }, SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [itemSearchInput, update]);

  // Customer search follows typing only: choosing a customer also sets the name text.
  const customerSearchRun = useRef(0);
  const customerSearchTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(customerSearchTimer.current), []);
  const setCustomerNameInput = useCallback((action: BillValue<'customerNameInput'>) => {
    const text = valueOf(action, stateRef.current.customerNameInput);
    setKey('customerNameInput', text);
    const run = ++customerSearchRun.current;
    clearTimeout(customerSearchTimer.current);
    if (text.length < MIN_SEARCH_LENGTH) {
      update((current) => ({ ...current, customerOptions: [], isCustomerSearching: false }));
      return;
    }
    customerSearchTimer.current = setTimeout(() => {
      update((current) => ({ ...current, isCustomerSearching: true }));
      const settle = (customerOptions: CustomerRecord[]) => {
        if (run === customerSearchRun.current) update((current) => ({ ...current, customerOptions, isCustomerSearching: false }));
      };
      findCustomers(text, servicesRef.current).then((found) => settle(found as CustomerRecord[]), () => settle([]));
    }, SEARCH_DEBOUNCE_MS);
  }, [setKey, update]);

  // Set before the first await of a save, so a second press in the same moment finds it running
  // and items added meanwhile wait for the next bill.
  const saving = useRef(false);
  const heldLines = useRef<CartLine[]>([]);
  const putOnBill = useCallback((lines: readonly CartLine[]) => {
    const withIds = lines.map((line) => ({ line, lineId: newLineId() }));
    update((current) => ({ ...current, cart: withIds.reduce((cart, { line, lineId }) => withLine(cart, line, lineId), current.cart) }));
  }, [update]);
  const addToCart = useCallback((line: CartLine | null | undefined) => {
    if (!line) return;
    if (saving.current) heldLines.current.push(line);
    else putOnBill([line]);
  }, [putOnBill]);
  const releaseHeldLines = useCallback(() => {
    const held = heldLines.current;
    heldLines.current = [];
    if (held.length > 0) putOnBill(held);
  }, [putOnBill]);

  // A line billed from the cache, set right once the service has answered for its barcode: on
  // the bill on screen and among the lines held for the next one, wherever the cashier has not
  // changed it meanwhile. A line removed meanwhile stays removed.
  const correctFromService = useCallback((cached: CartLine, served: CartLine) => {
    const changes = serviceChanges(cached, served);
    if (changes.length === 0) return;
    heldLines.current = withServiceChanges(heldLines.current, cached.variantId, changes);
    update((current) => {
      const cart = withServiceChanges(current.cart, cached.variantId, changes);
      return cart === current.cart ? current : showToast({ ...current, cart }, correctionNote(cached.name, changes), 'info');
    });
  }, [update]);

  // The barcode field's text as typed, read at Enter without waiting for a render.
  const barcodeText = useRef('');
  const setBarcode = useCallback((action: BillValue<'barcode'>) => {
    barcodeText.current = valueOf(action, barcodeText.current);
    setKey('barcode', barcodeText.current);
  }, [setKey]);

  // Scans are looked up at once, side by side, and reach the bill strictly in scanning order.
  const scansInOrder = useRef<Promise<void>>(Promise.resolve());
  /** A code scanned while a dialog held the focus: it goes onto the bill as a scan in the field would. */
  const scanCode = useCallback((code: string): Promise<void> => {
    const barcode = code.trim();
    if (barcode === '') return scansInOrder.current;
    const lookup = scanBarcode(barcode, servicesRef.current);
    // A scan that went wrong never stops the ones after it.
    scansInOrder.current = scansInOrder.current.catch(() => undefined).then(async () => {
      const scan = await lookup;
      if (scan.found) {
        addToCart(scan.line);
        if (scan.serviceLine) void scan.serviceLine.then((served) => served && correctFromService(scan.line, served));
      } else if (scan.refused) update((current) => showToast(current, scan.refused ?? '', 'error'));
      else update((current) => ({ ...current, unknownBarcode: barcode, isQuickAddOpen: true }));
    });
    return scansInOrder.current;
  }, [addToCart, correctFromService, update]);
  const handleBarcodeScan = useCallback((event: { key: string }): Promise<void> => {
    const barcode = barcodeText.current.trim();
    if (event.key !== 'Enter' || barcode === '') return scansInOrder.current;
    // The field is free for the next scan at once.
    barcodeText.current = '';
    setKey('barcode', '');
    return scanCode(barcode);
  }, [scanCode, setKey]);

  /** "Add New": quick-add opens on the barcode field's text, and the field is free again, as after a scan. */
  const addNew = useCallback(() => {
    const barcode = barcodeText.current.trim();
    barcodeText.current = '';
    update((current) => ({ ...current, barcode: '', unknownBarcode: barcode, isQuickAddOpen: true }));
  }, [update]);

  const updateRow = useCallback((lineId: string, field: EditableLineField, typed: string) => {
    update((current) => ({ ...current, cart: withRowChange(current.cart, lineId, field, typed) }));
  }, [update]);

  const handleCustomerSelect = useCallback((choice: CustomerRecord | string | null | undefined) => {
    update((current) => selectCustomer(current, choice));
  }, [update]);

  // Only the answer for the number now in the field, on the bill now on screen, picks a customer.
  const mobileLookupRun = useRef(0);
  const handleMobileNoChange = useCallback((event: { target: { value: string } }) => {
    const mobileNo = event.target.value;
    const run = ++mobileLookupRun.current;
    const generation = billGeneration.current;
    setKey('mobileNo', mobileNo);
    if (mobileNo.length < MOBILE_LOOKUP_LENGTH || stateRef.current.selectedCustomer) return;
    findCustomerByMobile(mobileNo, servicesRef.current)
      .then((customer) => {
        if (!customer || run !== mobileLookupRun.current || generation !== billGeneration.current) return;
        update((current) => (current.mobileNo === mobileNo && !current.selectedCustomer ? selectCustomer(current, customer) : current));
      })
      .catch((failure) => console.warn('Mobile lookup failed', failureMessage(failure)));
  }, [setKey, update]);

  const addPaymentMode = useCallback(() => {
    const now = p.now();
    update((current) => ({ ...current, paymentModes: withPaymentMode(current.paymentModes, now) }));
  }, [p, update]);
  const removePaymentMode = useCallback((id: number) => {
    update((current) => ({ ...current, paymentModes: withoutPaymentMode(current.paymentModes, id) }));
  }, [update]);
  const updatePaymentMode = useCallback((id: number, field: 'mode' | 'amount', value: string) => {
    update((current) => ({ ...current, paymentModes: withPaymentModeChange(current.paymentModes, id, field, value) }));
  }, [update]);

  const confirmPaymentMode = useCallback((id: number) => {
    update((current) => ({ ...current, paymentModes: withPaymentConfirmed(current.paymentModes, id) }));
  }, [update]);

  const handleSaveSale = useCallback(async (status: SaleStatus) => {
    const pressed = stateRef.current;
    const refusal = saveRefusal(pressed, status);
    if (refusal) {
      update((current) => showToast(current, refusal, 'error'));
      return;
    }
    if (status === 'draft' && pressed.exchange) {
      update((current) => showToast(current, EXCHANGE_NOT_AS_DRAFT, 'error'));
      return;
    }
    if (saving.current) return;
    saving.current = true;
    setKey('saveLoading', status);
    try {
      const bill = { ...pressed, invoiceNumber: await reservedNumberFor(pressed) };
      const billTotalsNow = billTotals(bill.cart, bill.tableDiscountMode, bill.globalDiscount, bill.globalDiscountType);
      const balance = tenderBalance(amountDue(bill.exchange, billTotalsNow.net), bill.cashTendered, bill.paymentModes);
      const atSave = { ...bill, totals: billTotalsNow, ...balance };
      const { exchange } = bill;
      const exchanged = exchange ? await runExchangeSave(atSave, exchange, context.isUniversalContext, servicesRef.current) : null;
      const outcome = exchanged ?? await runSaveFlow(atSave, status, context.isUniversalContext, servicesRef.current);
      // Half an exchange saved stays on the bill, under the invoice number its credit note names.
      const halfSaved = exchanged && !exchanged.saved && exchanged.exchange?.saved ? exchanged : null;
      update((current) => {
        const matched = withMatchedCustomer(current, outcome.matchedCustomer);
        const kept = halfSaved
          ? { ...matched, exchange: halfSaved.exchange, invoiceNumber: halfSaved.invoiceNumber, invoiceNumberIsPlaceholder: false } : matched;
        return showToast(kept, outcome.message, outcome.severity, halfSaved !== null);
      });
      if (!outcome.saved) return;
      if (outcome.printData) update((current) => ({ ...current, printData: outcome.printData, printModalOpen: true }));
      startNewBill();
      update((current) => ({ ...current, draftRefreshTrigger: current.draftRefreshTrigger + 1 }));
      if (status === 'draft' && editInvoiceId) navigateRef.current(context.salesReportRoute);
    } catch (failure) {
      // Nothing above should throw; the bill stays on screen for another try.
      update((current) => showToast(current, failureMessage(failure) || FAILED_TO_SAVE, 'error'));
    } finally {
      saving.current = false;
      setKey('saveLoading', null);
      // Items added during the save go onto the bill now on screen: the next one, or this one
      // again when the save failed.
      releaseHeldLines();
    }
  }, [context, editInvoiceId, releaseHeldLines, reservedNumberFor, setKey, startNewBill, update]);

  /** "Exchange" in the return dialog: the goods picked go as a credit against this bill. */
  const startExchange = useCallback((exchange: PendingExchange) => {
    update((current) => (current.exchange?.saved
      ? showToast(current, EXCHANGE_CREDIT_SAVED, 'error')
      : showToast({ ...current, exchange }, `Exchange: ₹ ${exchange.credit.toFixed(2)} of bill ${exchange.sale.invoiceNumber} goes against this bill. Scan the new items.`, 'info')));
  }, [update]);
  const removeExchange = useCallback(() => {
    update((current) => (current.exchange?.saved ? showToast(current, EXCHANGE_CREDIT_SAVED, 'error') : { ...current, exchange: null }));
  }, [update]);

  const handleClosePrintModal = useCallback(() => {
    setKey('printModalOpen', false);
    if (editInvoiceId) navigateRef.current(context.salesReportRoute);
  }, [context, editInvoiceId, setKey]);

  // Handed on to the quick-add dialog, working with the controller's own services.
  const submitQuickAdd: SubmitQuickAdd = useCallback((request) => submitQuickAddWith(request, servicesRef.current), []);

  const closeToast = useCallback(() => update((current) => ({ ...current, toast: { ...current.toast, open: false } })), [update]);
  const notify = useCallback((message: string, severity: 'success' | 'error') => update((current) => showToast(current, message, severity)), [update]);
  const notifyNotPrinted = useCallback((message: string) => update((current) => showToast(current, message, 'error', true)), [update]);

  const setters = useMemo(() => {
    const setterFor = <K extends keyof BillState>(key: K) => (action: BillValue<K>) => setKey(key, action);
    return {
      setCart: setterFor('cart'),
      setSelectedCustomer: setterFor('selectedCustomer'),
      setMobileNo: setterFor('mobileNo'),
      setItemSearchInput: setterFor('itemSearchInput'),
      setTableDiscountMode: setterFor('tableDiscountMode'),
      setGlobalDiscount: setterFor('globalDiscount'),
      setGlobalDiscountType: setterFor('globalDiscountType'),
      setCashTendered: setterFor('cashTendered'),
      setIsQuickAddOpen: setterFor('isQuickAddOpen'),
      setUnknownBarcode: setterFor('unknownBarcode'),
      setInvoiceType: setterFor('invoiceType'),
      setCustomerGstin: setterFor('customerGstin'),
    };
  }, [setKey]);

  // A number the cashier types is the bill's number: no reservation replaces it.
  const setInvoiceNumber = useCallback((action: BillValue<'invoiceNumber'>) => {
    update((current) => ({ ...current, invoiceNumber: valueOf(action, current.invoiceNumber), invoiceNumberIsPlaceholder: false }));
  }, [update]);

  return {
    ...shownBillState(state),
    editInvoiceId,
    totals,
    cashReturn,
    creditAmount,
    submitQuickAdd,
    ...setters,
    setBarcode,
    setInvoiceNumber,
    setCustomerNameInput,
    catalogueLine,
    addToCart,
    handleBarcodeScan,
    scanCode,
    addNew,
    updateRow,
    handleMobileNoChange,
    handleCustomerSelect,
    addPaymentMode,
    removePaymentMode,
    updatePaymentMode,
    startNewBill,
    newBill,
    handleLoadDraft: loadBill,
    discardQuestionLines,
    answerDiscardQuestion,
    handleDraftDeleted,
    handleSaveSale,
    handleClosePrintModal,
    closeToast,
    notify,
    notifyNotPrinted,
    confirmPaymentMode,
    startExchange,
    removeExchange,
  };
}

export type BillingController = ReturnType<typeof useBillingController>;
