// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { saleDraftsPath } from '../../session/serviceEndpoints';
import { SYNC_COMPLETE_EVENT } from '../../sync/useSyncStatusControl';
import { upsertProducts, type ServiceRecord } from '../../cache/catalogue';
import { currentPool, storePoolAllocation } from '../../cache/invoicePool';
import { mayLeaveBillOnScreen } from '../../session/billOnScreen';
import { readSession } from '../../session/sessionStore';
import type { ApiClient, RequestOptions } from '../../session/apiClient';
import { pendingCount } from '../../cache/pendingCount';
import { entriesNeedingAttention, renumberedSales, selectWaitingEntriesOfWorkspace } from '../../sync/syncQueue';
import { runUpload } from '../../sync/uploadRun';
import type { RecordedCall } from '../../session/testing/serviceSession';
import { markOffline, probeReachability } from '../../session/reachability';
import { findCustomers, findProducts, SERVICE_LOOKUP_LIMIT_MS } from './billingSearches';
import { productsWithBarcode } from '../../cache/productByBarcode';
import { noteCatalogueCurrent } from '../../cache/catalogueFreshness';
import type { SavedBill } from '../drafts/savedBillLoading';
import { garmentTerminalForSuite } from './testBillingServices';
import { useBillingController } from './useBillingController';
import { EXCHANGE_NOT_AS_DRAFT, pendingExchange } from '../returns/exchange';
import { findReturnableSale } from '../returns/returnLookup';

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

  it('takes an exchange\'s credit off what is due, saves it only as a final bill, and starts the next bill without it', async () => {
    const [product] = await findProducts('a', services());
    const first = await opened();
    await scan(first, String(product.barcode));
    await act(() => first.result.current.handleSaveSale('final'));
    await waitFor(() => expect(first.result.current.printModalOpen).toBe(true));
    const sold = String(first.result.current.printData?.invoiceNumber);
    first.unmount();

    const view = await opened();
    const exchange = pendingExchange(await findReturnableSale(sold, '', services()), [{ lineNo: 1, qty: 1 }], 'cash');
    act(() => view.result.current.startExchange(exchange));
    await scan(view, String(product.barcode));
    await scan(view, String(product.barcode));
    const { net } = view.result.current.totals;
    // Two pieces less the one taken back: one piece's price is due, in cash.
    expect(view.result.current.cashTendered).toBe((net - exchange.credit).toFixed(2));
    expect(view.result.current.creditAmount).toBe('0.00');

    await act(() => view.result.current.handleSaveSale('draft'));
    expect(view.result.current.toast).toMatchObject({ message: EXCHANGE_NOT_AS_DRAFT, severity: 'error' });
    await act(() => view.result.current.handleSaveSale('final'));
    await waitFor(() => expect(view.result.current.printModalOpen).toBe(true));
    expect(view.result.current.printData?.exchange?.difference).toMatchObject({ credit: exchange.credit, toPay: Number((net - exchange.credit).toFixed(2)) });
    expect(view.result.current.exchange).toBeNull();
    expect(view.result.current.cart).toEqual([]);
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
    await act(() => view.result.current.handleLoadDraft(draft));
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

describe('the billing controller at a busy counter', { timeout: 60000 }, () => {
  const terminal = garmentTerminalForSuite();
  const services = () => terminal.services();
  const calls = () => terminal.calls;
  type View = ReturnType<typeof renderHook<ReturnType<typeof useBillingController>, unknown>>;
  afterEach(cleanup);
  afterEach(() => probeReachability(terminal.client));

  const render = () => renderHook(() => useBillingController(services(), { editInvoiceId: null }));
  async function opened() {
    const view = render();
    await waitFor(() => expect(view.result.current.invoiceNumber).not.toMatch(/^INV-\d{6}$/));
    return view;
  }
  function press(view: View, barcode: string): Promise<void> {
    act(() => view.result.current.setBarcode(barcode));
    let scanned!: Promise<void>;
    act(() => {
      scanned = view.result.current.handleBarcodeScan({ key: 'Enter' });
    });
    return scanned;
  }
  async function scan(view: View, barcode: string) {
    await act(() => press(view, barcode));
  }
  /** Presses SAVE & PRINT without waiting for the save. */
  function startSave(view: View): Promise<void> {
    let saved!: Promise<void>;
    act(() => {
      saved = view.result.current.handleSaveSale('final');
    });
    return saved;
  }
  /** Presses SAVE & PRINT and scans while the service holds the sale's answer; then lets the answer come. */
  async function saveWhileScanning(view: View, barcode: string, meanwhile = () => {}) {
    const release = terminal.hold((method, url) => method === 'POST' && url === '/sales');
    const saved = startSave(view);
    await waitFor(() => expect(calls().some(isSale)).toBe(true));
    await scan(view, barcode);
    meanwhile();
    release();
    await act(() => saved);
  }
  /** Lets every answer already in hand reach the controller. */
  const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
  const isSale = (call: RecordedCall) => call.method === 'POST' && call.url === '/sales';
  const isReservation = (call: RecordedCall) => call.url === '/desktop/reserve-invoice-number';

  async function twoProducts(): Promise<[ServiceRecord, ServiceRecord]> {
    const found = await findProducts('a', services());
    const [first, second] = found.filter((record, at) => found.findIndex((other) => other.barcode === record.barcode) === at);
    await upsertProducts([first, second], readSession().storeId, 'POS_GARMENT', terminal.p);
    return [first, second];
  }
  const scanLookups = (...barcodes: ServiceRecord[]) => calls()
    .filter((call) => barcodes.some((product) => call.url.endsWith(`suggest?query=${encodeURIComponent(String(product.barcode))}`)));
  const lines = (view: View) => view.result.current.cart.map((line) => [line.variantId, line.qty]);

  it('an item scanned while a save runs goes onto the next bill, and a scan being typed stays in the field', async () => {
    const [first, second] = await twoProducts();
    const view = await opened();
    await scan(view, String(first.barcode));
    await saveWhileScanning(view, String(second.barcode), () => {
      act(() => view.result.current.setBarcode('89'));
      expect(lines(view)).toEqual([[first.variantId, 1]]);
    });
    expect(view.result.current.toast.message).toBe('Invoice saved successfully.');
    expect(lines(view)).toEqual([[second.variantId, 1]]);
    expect(view.result.current.barcode).toBe('89');
    const sale = calls().find(isSale)!.body as { items: { variantId: string }[] };
    expect(sale.items.map((item) => item.variantId)).toEqual([first.variantId]);
  });

  it('a scan still being looked up when the save is pressed lands on the next bill only, and is saved with it', async () => {
    const [first, second] = await twoProducts();
    const view = await opened();
    await scan(view, String(first.barcode));
    const releaseLookup = terminal.hold((method, url) => method === 'GET' && url.includes(encodeURIComponent(String(second.barcode))));
    const scanned = press(view, String(second.barcode));
    const releaseSale = terminal.hold((method, url) => method === 'POST' && url === '/sales');
    const saved = startSave(view);
    await waitFor(() => expect(calls().some(isSale)).toBe(true));
    releaseLookup();
    await act(() => scanned);
    expect(lines(view)).toEqual([[first.variantId, 1]]);
    releaseSale();
    await act(() => saved);
    expect(lines(view)).toEqual([[second.variantId, 1]]);

    await waitFor(() => expect(view.result.current.invoiceNumber).not.toMatch(/^INV-\d{6}$/));
    await act(() => view.result.current.handleSaveSale('final'));
    const sales = calls().filter(isSale).map((call) => (call.body as { items: { variantId: string; qty: number }[] }).items
      .map((item) => [item.variantId, item.qty]));
    expect(sales).toEqual([[[first.variantId, 1]], [[second.variantId, 1]]]);
    expect(lines(view)).toEqual([]);
  });

  it('an item scanned while a save is refused stays on the bill with the rest, and nothing is queued', async () => {
    const [first, second] = await twoProducts();
    const view = await opened();
    await scan(view, String(first.barcode));
    // A number longer than the service takes: the service refuses the sale.
    act(() => view.result.current.setInvoiceNumber('X'.repeat(300)));
    await saveWhileScanning(view, String(second.barcode));
    expect(view.result.current.toast.severity).toBe('error');
    expect(lines(view)).toEqual([[first.variantId, 1], [second.variantId, 1]]);
    expect(await pendingCount(readSession().storeId, 'POS_GARMENT', terminal.p)).toBe(0);
  });

  it('a sale whose answer is lost is queued under its number and uploads onto the one sale the service recorded; a scan meanwhile opens the next bill', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const [first, second] = await twoProducts();
    const view = await opened();
    await scan(view, String(first.barcode));
    const shown = view.result.current.invoiceNumber;
    const lost = terminal.loseAnswers((method, path) => method === 'POST' && path === '/api/sales');
    await saveWhileScanning(view, String(second.barcode));

    expect(view.result.current.toast).toEqual({ open: true, message: 'Invoice saved offline. It will sync when you reconnect.', severity: 'success' });
    expect(view.result.current.printData?.invoiceNumber).toBe(shown);
    expect(lines(view)).toEqual([[second.variantId, 1]]);
    const recorded = lost.map((answer) => JSON.parse(answer.body).data as { id: string; invoiceNumber: string });
    expect(recorded.map((sale) => sale.invoiceNumber)).toEqual([shown]);

    // The queue's upload finds the number already recorded: no second sale, no new number.
    const uploads: unknown[] = [];
    const uploading = () => ({
      ...terminal.client,
      post: async (url: string, body?: unknown, options?: RequestOptions) => {
        const response = await terminal.client.post(url, body, options);
        if (url === '/sync/sale') uploads.push(response.data);
        return response;
      },
    }) as ApiClient;
    expect(await runUpload(terminal.p, uploading)).toMatchObject({ processed: 1, failed: 0, remaining: 0 });
    expect(uploads).toEqual([expect.objectContaining({ success: true, data: { id: recorded[0].id, invoiceNumber: shown, status: 'final', duplicate: true } })]);
    const { storeId, moduleCode } = readSession();
    expect(await entriesNeedingAttention(storeId, moduleCode, terminal.p)).toEqual([]);
    expect(await renumberedSales(storeId, moduleCode, terminal.p)).toEqual([]);
    const stored = (await terminal.client.get<{ data: { invoiceNumber: string; items: { variantId: string; qty: number }[] } }>(`/sales/${recorded[0].id}`)).data.data;
    expect(stored.invoiceNumber).toBe(shown);
    expect(stored.items.map((item) => [String(item.variantId), item.qty])).toEqual([[String(first.variantId), 1]]);
  });

  it('scans at scanner speed: the field is free at Enter, scans land in scanning order, a repeat raises the quantity', async () => {
    const [first, second] = await twoProducts();
    const view = await opened();
    const release = terminal.hold((method, url) => method === 'GET' && url.includes(encodeURIComponent(String(first.barcode))));
    const firstScan = press(view, String(first.barcode));
    expect(view.result.current.barcode).toBe('');
    const secondScan = press(view, String(second.barcode));
    act(() => view.result.current.setBarcode(String(first.barcode).slice(0, 4)));
    await waitFor(() => expect(scanLookups(first, second)).toHaveLength(2));
    // The second answer is in; the first scan still lands first.
    await settle();
    release();
    await act(() => Promise.all([firstScan, secondScan]));
    expect(view.result.current.barcode).toBe(String(first.barcode).slice(0, 4));
    await scan(view, String(first.barcode));
    expect(lines(view)).toEqual([[first.variantId, 2], [second.variantId, 1]]);
  });

  it('offline, scans come from the cached catalogue and a repeat raises the quantity', async () => {
    const [first, second] = await twoProducts();
    const view = await opened();
    markOffline();
    await scan(view, String(first.barcode));
    await scan(view, String(second.barcode));
    await scan(view, String(first.barcode));
    expect(lines(view)).toEqual([[first.variantId, 2], [second.variantId, 1]]);
    expect(scanLookups(first, second)).toEqual([]);
  });

  it('a scan reaches the bill from the cache while the service holds its answer', async () => {
    const [first] = await twoProducts();
    const view = await opened();
    terminal.hold((method, url) => method === 'GET' && url.includes('/products/suggest'));
    await act(() => press(view, String(first.barcode)));
    expect(lines(view)).toEqual([[first.variantId, 1]]);
  });

  it('with a catalogue downloaded a moment ago, a scan bills from the cache at once and the service\'s answer sets its rate right, keeping the quantity typed meanwhile; a line removed meanwhile stays removed', async () => {
    const [first, second] = await twoProducts();
    const { storeId } = readSession();
    await upsertProducts([first, second].map((product) => ({ ...product, rate: Number(product.rate) + 10 })), storeId, 'POS_GARMENT', terminal.p);
    noteCatalogueCurrent(storeId, 'POS_GARMENT', terminal.p);
    const view = await opened();
    const release = terminal.hold((method, url) => method === 'GET' && url.includes('/products/suggest'));
    await scan(view, String(first.barcode));
    await scan(view, String(second.barcode));
    expect(view.result.current.cart.map((line) => line.rate)).toEqual([Number(first.rate) + 10, Number(second.rate) + 10]);
    const [firstLine, secondLine] = view.result.current.cart;
    act(() => view.result.current.updateRow(firstLine.id, 'qty', '3'));
    act(() => view.result.current.setCart((cart) => cart.filter((line) => line.id !== secondLine.id)));
    await waitFor(() => expect(scanLookups(first, second)).toHaveLength(2));
    await settle();
    release();
    await waitFor(() => expect(view.result.current.cart[0].rate).toBe(Number(first.rate)));
    await settle();
    expect(lines(view)).toEqual([[first.variantId, 3]]);
    expect(view.result.current.totals.net).toBeCloseTo(3 * Number(first.rate), 2);
    expect(view.result.current.toast).toMatchObject({ open: true, severity: 'info' });
    expect(view.result.current.toast.message).toContain(`rate ₹${Number(first.rate).toFixed(2)} (was ₹${(Number(first.rate) + 10).toFixed(2)})`);
  });

  it('a scan the cache cannot answer waits for a slow service instead of calling the item unknown', async () => {
    const found = await findProducts('e', services());
    const cached = await Promise.all(found.map((product) =>
      productsWithBarcode(readSession().storeId, 'POS_GARMENT', String(product.barcode), terminal.p)));
    const uncached = found.find((_product, at) => cached[at].length === 0);
    if (!uncached) throw new Error('every product the demo store suggests for "e" is cached already');
    const view = await opened();
    const release = terminal.hold((method, url) => method === 'GET' && url.includes(encodeURIComponent(String(uncached.barcode))));
    const scanned = press(view, String(uncached.barcode));
    await waitFor(() => expect(scanLookups(uncached)).toHaveLength(1));
    // Past the short limit: the cache has been asked and knows nothing of the barcode.
    await act(() => new Promise((resolve) => setTimeout(resolve, SERVICE_LOOKUP_LIMIT_MS + 200)));
    release();
    await act(() => scanned);
    expect(lines(view)).toEqual([[uncached.variantId, 1]]);
  });

  it('only the answer for the mobile number now in the field picks the customer', async () => {
    const found = (await findCustomers('98', services())).filter((customer) => /^\d{10}$/.test(String(customer.phone)));
    const [typo, meant] = found.filter((customer, at) => found.findIndex((other) => other.phone === customer.phone) === at);
    const view = await opened();
    const release = terminal.hold((method, url) => method === 'GET' && url.includes(`search=${String(typo.phone)}`));
    act(() => view.result.current.handleMobileNoChange({ target: { value: String(typo.phone) } }));
    act(() => view.result.current.handleMobileNoChange({ target: { value: String(meant.phone) } }));
    await waitFor(() => expect(view.result.current.selectedCustomer?.id).toBe(meant.id));
    release();
    await settle();
    expect(view.result.current.selectedCustomer?.id).toBe(meant.id);
    expect(view.result.current.mobileNo).toBe(meant.phone);
  });

  it('a save pressed before the reservation answers waits for it and uses that number', async () => {
    const [first] = await twoProducts();
    const release = terminal.hold((_method, url) => url === '/desktop/reserve-invoice-number');
    const view = render();
    await scan(view, String(first.barcode));
    expect(view.result.current.invoiceNumber).toMatch(/^INV-\d{6}$/);
    const saved = startSave(view);
    await waitFor(() => expect(calls().some(isReservation)).toBe(true));
    await settle();
    expect(calls().some(isSale)).toBe(false);
    release();
    await act(() => saved);
    const sale = calls().find(isSale)!.body as { invoiceNumber: string };
    expect(sale.invoiceNumber).not.toMatch(/^INV-\d{6}$/);
    expect(view.result.current.printData?.invoiceNumber).toBe(sale.invoiceNumber);
    // The number in flight served the save: the next bill's reservation is the only other one.
    expect(calls().filter(isReservation)).toHaveLength(2);
  });

  it('a save pressed after the service went out of reach takes a pool number instead of waiting for the reservation in flight', async () => {
    const [first] = await twoProducts();
    await storePoolAllocation({ rangeStart: 500, rangeEnd: 599, prefix: 'POOL-' }, terminal.p);
    // The reservation reached a service that never answers; the terminal then finds it out of reach.
    const release = terminal.hold((_method, url) => url === '/desktop/reserve-invoice-number');
    const view = render();
    await waitFor(() => expect(calls().some(isReservation)).toBe(true));
    markOffline();
    await scan(view, String(first.barcode));
    await act(() => startSave(view));
    expect(view.result.current.printData?.invoiceNumber).toBe('POOL-500');
    const queued = await selectWaitingEntriesOfWorkspace(readSession().storeId, 'POS_GARMENT', undefined, terminal.p);
    expect(queued.map((entry) => [entry.opType, (entry.payload as { invoiceNumber?: string }).invoiceNumber])).toEqual([['sale.final', 'POOL-500']]);
    release();
  });

  it('asks before a bill with lines goes; kept, it stays; discarded, its unprinted pool number goes back for the next bill', async () => {
    const [first] = await twoProducts();
    await storePoolAllocation({ rangeStart: 700, rangeEnd: 799, prefix: 'POOL-' }, terminal.p);
    markOffline();
    const view = render();
    await waitFor(() => expect(view.result.current.invoiceNumber).toBe('POOL-700'));
    await scan(view, String(first.barcode));

    // New bill, answered "keep".
    let asked!: Promise<void>;
    act(() => {
      asked = view.result.current.newBill();
    });
    expect(view.result.current.discardQuestionLines).toBe(1);
    await act(async () => {
      view.result.current.answerDiscardQuestion(false);
      await asked;
    });
    expect(view.result.current).toMatchObject({ discardQuestionLines: 0, invoiceNumber: 'POOL-700' });
    expect(view.result.current.cart).toHaveLength(1);

    // "Switch store" or "Logout", answered "discard": the number is the pool's again.
    let leaving!: Promise<boolean>;
    act(() => {
      leaving = mayLeaveBillOnScreen();
    });
    expect(view.result.current.discardQuestionLines).toBe(1);
    await act(async () => {
      view.result.current.answerDiscardQuestion(true);
      expect(await leaving).toBe(true);
    });
    expect(await currentPool(terminal.p)).toMatchObject({ next_sequence: 700 });

    // New bill over the same bill, discarded: the next bill is numbered 700 again, no gap.
    act(() => {
      asked = view.result.current.newBill();
    });
    await act(async () => {
      view.result.current.answerDiscardQuestion(true);
      await asked;
    });
    await waitFor(() => expect(view.result.current.invoiceNumber).toBe('POOL-700'));
    expect(view.result.current.cart).toEqual([]);
    view.unmount();
    expect(await mayLeaveBillOnScreen()).toBe(true);
  });

  it('a number the cashier typed is never replaced by a reservation that arrives later', async () => {
    const release = terminal.hold((_method, url) => url === '/desktop/reserve-invoice-number');
    const view = render();
    await waitFor(() => expect(calls().some(isReservation)).toBe(true));
    act(() => view.result.current.setInvoiceNumber('SHOP-77'));
    release();
    await settle();
    expect(view.result.current.invoiceNumber).toBe('SHOP-77');
  });
});
