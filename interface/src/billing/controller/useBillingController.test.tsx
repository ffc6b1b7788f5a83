// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { saleDraftsPath } from '../../session/serviceEndpoints';
import { SYNC_COMPLETE_EVENT } from '../../sync/useSyncStatusControl';
import { findProducts } from './billingSearches';
import type { SavedBill } from '../drafts/savedBillLoading';
import { garmentTerminalForSuite } from './testBillingServices';
import { useBillingController } from './useBillingController';

describe('the billing controller on a garment screen', { timeout: 60000 }, () => {
  const terminal = garmentTerminalForSuite();
  const services = () => terminal.services();
  const calls = () => terminal.calls;
  afterEach(cleanup);

  async function opened() {
    const view = renderHook(() => useBillingController(services(), { editInvoiceId: null }));
    await waitFor(() => expect(view.result.current.invoiceNumber).not.toMatch(/^INV-\d{6}$/));
    return view;
  }

  async function scan(view: Awaited<ReturnType<typeof opened>>, barcode: string) {
    act(() => view.result.current.setBarcode(barcode));
    await act(() => view.result.current.handleBarcodeScan({ key: 'Enter' }));
  }

  it('opens on a reserved number and reloads the drafts list after every sync', async () => {
    const view = await opened();
    expect(calls().filter((call) => call.url === '/desktop/reserve-invoice-number')).toHaveLength(1);
    act(() => void window.dispatchEvent(new Event(SYNC_COMPLETE_EVENT)));
    act(() => void window.dispatchEvent(new Event(SYNC_COMPLETE_EVENT)));
    expect(view.result.current.draftRefreshTrigger).toBe(2);
    view.unmount();
    window.dispatchEvent(new Event(SYNC_COMPLETE_EVENT));
  });

  it('scans onto the bill, saves it once however often the button is pressed, prints it and starts the next bill', async () => {
    const [product] = await findProducts('a', services());
    const view = await opened();
    await scan(view, String(product.barcode));
    await scan(view, String(product.barcode));
    expect(view.result.current.cart).toHaveLength(1);
    expect(view.result.current.cart[0]).toMatchObject({ variantId: product.variantId, qty: 2 });
    expect(view.result.current.barcode).toBe('');
    // Paid all in cash: the cash follows the net.
    expect(view.result.current.cashTendered).toBe(view.result.current.totals.net.toFixed(2));

    const shown = view.result.current.invoiceNumber;
    await act(async () => {
      await Promise.all([view.result.current.handleSaveSale('final'), view.result.current.handleSaveSale('final')]);
    });
    expect(calls().filter((call) => call.method === 'POST' && call.url === '/sales')).toHaveLength(1);
    const current = view.result.current;
    expect(current.toast).toEqual({ open: true, message: 'Invoice saved successfully.', severity: 'success' });
    expect(current.printModalOpen).toBe(true);
    expect(current.printData).toMatchObject({ invoiceNumber: shown, items: [{ variantId: product.variantId, qty: 2 }] });
    expect(current.cart).toEqual([]);
    expect(current.saveLoading).toBeNull();
    expect(current.draftRefreshTrigger).toBe(1);
    await waitFor(() => expect(view.result.current.invoiceNumber).not.toMatch(/^INV-\d{6}$/));
    expect(view.result.current.invoiceNumber).not.toBe(shown);

    act(() => view.result.current.handleClosePrintModal());
    expect(view.result.current.printModalOpen).toBe(false);
  });

  it('opens quick-add for a barcode nothing matches, and refuses an empty cart', async () => {
    const view = await opened();
    await scan(view, '0000000000000');
    expect(view.result.current).toMatchObject({ isQuickAddOpen: true, unknownBarcode: '0000000000000', cart: [] });
    await act(() => view.result.current.handleSaveSale('draft'));
    expect(view.result.current.toast).toEqual({ open: true, message: 'Cart is empty.', severity: 'error' });
    act(() => view.result.current.closeToast());
    expect(view.result.current.toast.open).toBe(false);
  });

  it('loads a demo draft with its cash pre-filled, and a deletion of that draft starts a new bill', async () => {
    const drafts = (await terminal.client.get<{ data: SavedBill[] }>(saleDraftsPath('POS_GARMENT'))).data.data;
    const draft = drafts.find((candidate) => candidate.invoiceNumber === 'MFH-998')!;
    const view = await opened();
    act(() => view.result.current.setCashTendered('1'));
    act(() => view.result.current.handleLoadDraft(draft));
    expect(view.result.current).toMatchObject({ invoiceNumber: 'MFH-998', customerNameInput: draft.customer?.name });
    expect(view.result.current.cart).toHaveLength(2);
    expect(view.result.current.cashTendered).toBe(view.result.current.totals.net.toFixed(2));

    act(() => view.result.current.handleDraftDeleted({ id: 'someone-else', invoiceNumber: 'MFH-997' }));
    expect(view.result.current.invoiceNumber).toBe('MFH-998');
    act(() => view.result.current.handleDraftDeleted({ id: String(draft.id), invoiceNumber: 'MFH-998' }));
    expect(view.result.current.cart).toEqual([]);
    await waitFor(() => expect(view.result.current.invoiceNumber).not.toMatch(/^INV-\d{6}$/));
  });

  it('searches items only after the cashier pauses, and drops an answer for text since changed', async () => {
    const view = await opened();
    act(() => view.result.current.setItemSearchInput('a'));
    act(() => view.result.current.setItemSearchInput('sh'));
    act(() => view.result.current.setItemSearchInput('shirt-that-no-store-sells'));
    await waitFor(() => expect(calls().some((call) => call.url.includes('/garment/products/suggest'))).toBe(true));
    await waitFor(() => expect(view.result.current.isSearching).toBe(false));
    expect(calls().filter((call) => call.url.includes('/garment/products/suggest'))).toHaveLength(1);
    expect(view.result.current.productOptions).toEqual([]);
  });
});
