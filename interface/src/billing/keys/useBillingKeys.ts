// The keyboard layer of the billing screens: the counter's keys act on the bill, and focus
// follows the work: it starts in the barcode field, comes back there after a save, a new bill
// or a closed dialog, and never rests on nothing.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { BillingController } from '../controller/useBillingController';
import type { CartLine } from '../../money/cartLine';
import { openDrawerWithoutSale } from './drawerKey';
import { actionFor, type KeyAction } from '../../keys/keyMap';
import { findKeyTarget, focusKeyTarget, isScreenOverlay, overlayOpen, type KeyTargetName } from './keyTargets';
import { useScansPastDialogs } from './useScansPastDialogs';

export type BillingKeysController = Pick<BillingController,
  'cart' | 'setCart' | 'updateRow' | 'handleSaveSale' | 'saveLoading' | 'editInvoiceId' | 'invoiceType' | 'setInvoiceType'
  | 'setCustomerGstin' | 'addPaymentMode' | 'paymentModes' | 'newBill' | 'notify' | 'scanCode' | 'isQuickAddOpen'>;

/** What the keys do beyond the bill: the counter's shift. */
export interface CounterKeyActions {
  cashInOut?: () => void;
  shiftReport?: (kind: 'x' | 'z') => void;
}

export function useBillingKeys(controller: BillingKeysController, counter: CounterKeyActions = {}) {
  // Registered first, so that a scan's Enter is taken before any dialog or key of the screen sees it.
  useScansPastDialogs(controller.scanCode, controller.isQuickAddOpen);
  const [legendOpen, setLegendOpen] = useState(false);
  const [reprintOpen, setReprintOpen] = useState(false);
  const [returnOpen, setReturnOpen] = useState(false);
  // The selection follows the cart: a new line is selected, a removed one hands over to the last.
  // It is worked out while drawing, from the cart it was last made for, so a scan draws the bill
  // once with its new line selected rather than twice.
  const { cart } = controller;
  const [selection, setSelection] = useState<{ lineId: string | null; cart: readonly CartLine[] }>({ lineId: null, cart: [] });
  let selectedLineId = selection.lineId;
  if (selection.cart !== cart) {
    const grew = cart.length > selection.cart.length;
    if (grew || !cart.some((line) => line.id === selectedLineId)) selectedLineId = cart.at(-1)?.id ?? null;
    setSelection({ lineId: selectedLineId, cart });
  }
  const setSelectedLineId = useCallback((lineId: string | null) => setSelection((current) => ({ ...current, lineId })), []);
  const latest = useRef({ controller, selectedLineId, counter });
  latest.current = { controller, selectedLineId, counter };

  // A field that shows only after this render (the GSTIN, a new payment amount) takes focus once it is there.
  const pendingFocus = useRef<KeyTargetName | null>(null);
  useEffect(() => {
    if (pendingFocus.current && focusKeyTarget(pendingFocus.current)) pendingFocus.current = null;
  });
  const focusSoon = useCallback((name: KeyTargetName) => {
    if (!focusKeyTarget(name)) pendingFocus.current = name;
  }, []);

  const act = useCallback((action: KeyAction) => {
    const { controller: c, selectedLineId: selected } = latest.current;
    const index = c.cart.findIndex((line) => line.id === selected);
    const line = index >= 0 ? c.cart[index] : undefined;
    switch (action) {
      case 'showKeys': setLegendOpen(true); break;
      case 'reprint': setReprintOpen(true); break;
      case 'returnExchange': setReturnOpen(true); break;
      case 'openDrawer': void openDrawerWithoutSale(c.notify); break;
      case 'cashInOut': latest.current.counter.cashInOut?.(); break;
      case 'xReport': latest.current.counter.shiftReport?.('x'); break;
      case 'zReport': latest.current.counter.shiftReport?.('z'); break;
      case 'focusBarcode': focusKeyTarget('barcode'); break;
      case 'itemSearch': focusKeyTarget('itemSearch'); break;
      case 'customerName': focusKeyTarget('customerName'); break;
      case 'mobileNumber': focusKeyTarget('mobileNumber'); break;
      case 'paymentAmount': focusKeyTarget('cashAmount'); break;
      case 'addPaymentMode':
        c.addPaymentMode();
        pendingFocus.current = `paymentAmount-${c.paymentModes.length}`;
        break;
      case 'invoiceType':
        if (c.invoiceType === 'B2B') {
          c.setInvoiceType('B2C');
          c.setCustomerGstin('');
          focusKeyTarget('barcode');
        } else {
          c.setInvoiceType('B2B');
          focusSoon('gstin');
        }
        break;
      case 'saveAndPrint': void c.handleSaveSale('final'); break;
      case 'saveDraft':
        // An invoice opened for editing is saved whole; it has no draft.
        if (!c.editInvoiceId) void c.handleSaveSale('draft');
        break;
      case 'draftsList': findKeyTarget('drafts')?.click(); break;
      case 'newBill':
        void c.newBill().then(() => focusKeyTarget('barcode'));
        break;
      case 'previousLine':
      case 'nextLine': {
        if (c.cart.length === 0) break;
        const step = action === 'nextLine' ? 1 : -1;
        const next = index < 0 ? c.cart.length - 1 : Math.min(c.cart.length - 1, Math.max(0, index + step));
        setSelectedLineId(c.cart[next].id);
        break;
      }
      case 'quantityUp':
      case 'quantityDown':
        if (line) c.updateRow(line.id, 'qty', String(Number(line.qty) + (action === 'quantityUp' ? 1 : -1)));
        break;
      case 'editQuantity':
        if (line) focusKeyTarget(`quantity-${line.id}`);
        break;
      case 'removeLine':
        if (line) c.setCart((current) => current.filter((other) => other.id !== line.id));
        break;
      default:
        // Printing from the print dialog and closing a dialog belong to the dialog itself.
        break;
    }
  }, [focusSoon]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (overlayOpen()) return;
      const action = actionFor(event);
      if (action === null || action === 'printFromDialog' || action === 'closeDialog') {
        // A key pressed while focus rests on nothing (a scanner's first digit) goes to the barcode field.
        if (action === null && (document.activeElement === null || document.activeElement === document.body)) focusKeyTarget('barcode');
        return;
      }
      event.preventDefault();
      event.stopPropagation();
      act(action);
    };
    // Focus lost to nothing goes back to the barcode field.
    const onFocusOut = (event: FocusEvent) => {
      if (event.relatedTarget !== null) return;
      queueMicrotask(() => {
        if ((document.activeElement === null || document.activeElement === document.body) && !overlayOpen()) focusKeyTarget('barcode');
      });
    };
    // A dialog or menu that closes hands focus back to the barcode field.
    const overlays = new MutationObserver((records) => {
      const closed = records.some((record) => [...record.removedNodes].some(isScreenOverlay));
      if (closed && !overlayOpen()) focusKeyTarget('barcode');
    });
    window.addEventListener('keydown', onKeyDown, true);
    document.addEventListener('focusout', onFocusOut);
    overlays.observe(document.body, { childList: true });
    focusKeyTarget('barcode');
    return () => {
      window.removeEventListener('keydown', onKeyDown, true);
      document.removeEventListener('focusout', onFocusOut);
      overlays.disconnect();
    };
  }, [act]);

  // A finished save leaves the cashier in the barcode field of the next bill (the print
  // dialog, when it opens, hands focus back when it closes).
  const saving = controller.saveLoading !== null;
  const wasSaving = useRef(saving);
  useEffect(() => {
    if (wasSaving.current && !saving && !overlayOpen()) focusKeyTarget('barcode');
    wasSaving.current = saving;
  }, [saving]);

  return {
    legendOpen,
    closeLegend: useCallback(() => setLegendOpen(false), []),
    reprintOpen,
    closeReprint: useCallback(() => setReprintOpen(false), []),
    returnOpen,
    closeReturn: useCallback(() => setReturnOpen(false), []),
    selectedLineId,
    selectLine: setSelectedLineId,
  };
}
