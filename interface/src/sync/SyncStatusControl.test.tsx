// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { Platform } from '../platform';
import { captureWarnings } from '../platform/testing/consoleWarnings';
import { localServiceForSuite } from '../platform/testing/localService';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { cacheCounts } from '../cache/catalogue';
import { storeSignIn } from '../session/sessionStore';
import { allocatedNumbers, clientFor, demoTokens, freshSession, signInWithWorkspace } from '../session/testing/serviceSession';
import { AppTheme } from '../theme/AppTheme';
import { openDatabase } from '../cache/localDatabase';
import { pendingPrintNotes } from '../cache/printNotes';
import { enqueue, recordServerInvoiceNumber, setEntryStatus } from './syncQueue';
import { SyncStatusControl } from './SyncStatusControl';
import { forgetCatalogueFreshness, isCatalogueFresh } from '../cache/catalogueFreshness';
import { SYNC_COMPLETE_EVENT, type SyncControlServices } from './useSyncStatusControl';

// A full download of a demo store takes seconds here.
describe('sync status control against the local billing service', { timeout: 60000 }, () => {
  const service = localServiceForSuite();
  let p: Platform;
  let services: SyncControlServices;
  let onRefresh: ReturnType<typeof vi.fn<() => void | Promise<void>>>;
  let announced: number;
  const countAnnouncement = () => void (announced += 1);

  beforeEach(async () => {
    await freshSession();
    p = createTestPlatform();
    const { client } = clientFor(service.baseUrl);
    services = { platform: p, client: () => client };
    captureWarnings();
    onRefresh = vi.fn<() => void | Promise<void>>();
    announced = 0;
    window.addEventListener(SYNC_COMPLETE_EVENT, countAnnouncement);
  });
  afterEach(() => {
    cleanup();
    window.removeEventListener(SYNC_COMPLETE_EVENT, countAnnouncement);
    vi.restoreAllMocks();
  });

  const show = () => render(<AppTheme><SyncStatusControl services={services} onRefresh={onRefresh} /></AppTheme>);
  const button = (name: 'Upload' | 'Download') => screen.getByRole('button', { name }) as HTMLButtonElement;
  /** The hover text of the element showing this text. */
  async function hoverTextOf(text: string): Promise<string | null> {
    fireEvent.mouseOver(screen.getByText(text));
    return (await screen.findByRole('tooltip')).textContent;
  }
  const counts = async (workspace: { storeId: string; moduleCode: string }) => {
    const { productCount, customerCount } = await cacheCounts(workspace.storeId, workspace.moduleCode, p);
    return { productCount, customerCount };
  };
  const offlineCustomer = (workspace: { storeId: string; moduleCode: string }) => enqueue('customer.create', {
    orgId: workspace.storeId, moduleCode: workspace.moduleCode, tempId: 'temp-cust-1-aaaaa',
    name: 'Asha Offline', phone: `98${String(Date.now()).slice(-8)}`, gstin: '', customerType: '',
  }, undefined, p);

  it('shows the connection and the cache of the workspace, and uploads what waits', async () => {
    const workspace = await signInWithWorkspace(service.baseUrl);
    await offlineCustomer(workspace);
    show();

    await screen.findByText('0 products · 0 customers · 1 pending');
    expect(screen.getByText('Online')).toBeTruthy();
    expect(screen.getAllByText('1')).toHaveLength(2); // the count pill and the badge
    expect(button('Download').disabled).toBe(false);

    fireEvent.click(button('Upload'));
    expect(screen.getByText('Uploading...')).toBeTruthy();
    await waitFor(() => expect(onRefresh).toHaveBeenCalledTimes(1));
    expect(announced).toBe(1);
    // The service's copy of the customer now sits in the cache in place of the queued one.
    await screen.findByText('0 products · 1 customers');
    expect(await hoverTextOf('0 products · 1 customers')).toBe('Uploaded 1 item(s) to server.');
  });

  it('Upload with nothing waiting says so', async () => {
    await signInWithWorkspace(service.baseUrl);
    show();
    await waitFor(() => expect(button('Upload').disabled).toBe(false));

    fireEvent.click(button('Upload'));
    await waitFor(() => expect(onRefresh).toHaveBeenCalledTimes(1));
    expect(announced).toBe(1);
    expect(await hoverTextOf('0 products · 0 customers')).toBe('Nothing pending to upload.');
  });

  it('a failing reload of the page neither hides the upload result nor stops the announcement', async () => {
    await signInWithWorkspace(service.baseUrl);
    onRefresh.mockRejectedValue(new Error('Store list failed'));
    show();
    await waitFor(() => expect(button('Upload').disabled).toBe(false));

    fireEvent.click(button('Upload'));
    await waitFor(() => expect(announced).toBe(1));
    expect(await hoverTextOf('0 products · 0 customers')).toBe('Nothing pending to upload.');
  });

  it('Download fills the cache, says how much, and announces the sync', async () => {
    const workspace = await signInWithWorkspace(service.baseUrl);
    show();
    await waitFor(() => expect(button('Download').disabled).toBe(false));

    fireEvent.click(button('Download'));
    expect(screen.getByText('Downloading...')).toBeTruthy();
    expect(button('Upload').disabled).toBe(true);
    await waitFor(() => expect(onRefresh).toHaveBeenCalledTimes(1), { timeout: 30000 });
    expect(announced).toBe(1);

    const { productCount, customerCount } = await counts(workspace);
    expect(productCount).toBeGreaterThan(0);
    const label = `${productCount} products · ${customerCount} customers`;
    await screen.findByText(label);
    expect(await hoverTextOf(label)).toBe(`Downloaded ${productCount} products and ${customerCount} customers for offline use.`);
  });

  it('Download while a sale keeps failing reports the upload and downloads nothing', async () => {
    const workspace = await signInWithWorkspace(service.baseUrl);
    // The service refuses a sale without items every time.
    await enqueue('sale.final', { orgId: workspace.storeId, moduleCode: workspace.moduleCode, invoiceNumber: 'INV-REFUSED-1', items: [] }, undefined, p);
    show();
    await screen.findByText('0 products · 0 customers · 1 pending');

    fireEvent.click(button('Download'));
    await waitFor(() => expect(button('Download').disabled).toBe(false));
    expect(await hoverTextOf('0 products · 0 customers · 1 pending'))
      .toBe('Full download waits for queued work to upload: INV-REFUSED-1 (items must not be empty).');
    expect(onRefresh).not.toHaveBeenCalled();
    expect(announced).toBe(0);
    expect(await counts(workspace)).toEqual({ productCount: 0, customerCount: 0 });
  });

  it('lists the sales that need attention, retries one once it can go through and discards another after asking', async () => {
    const workspace = await signInWithWorkspace(service.baseUrl);
    const scope = { orgId: workspace.storeId, moduleCode: workspace.moduleCode };
    const nextNumber = await allocatedNumbers(service.baseUrl);
    const [first, second] = [nextNumber(), nextNumber()];
    await enqueue('sale.final', { ...scope, invoiceNumber: first, grandTotal: 250, items: [] }, 'stuck-1', p);
    await enqueue('sale.final', { ...scope, invoiceNumber: second, grandTotal: 90, items: [] }, 'stuck-2', p);
    for (const id of ['stuck-1', 'stuck-2']) await setEntryStatus(id, 'failed', 'items must not be empty', 5, p);
    show();

    fireEvent.click(await screen.findByText('2 need attention'));
    const entries = await screen.findAllByTestId('attention-entry');
    expect(entries.map((entry) => entry.textContent)).toEqual([
      expect.stringMatching(new RegExp(`^Bill ${first}₹ 250\\.00 · .+ · 5 attemptsitems must not be empty`)),
      expect.stringMatching(new RegExp(`^Bill ${second}₹ 90\\.00 · .+ · 5 attemptsitems must not be empty`)),
    ]);

    // The first sale is mended (as a service that now accepts it would) and retried.
    await (await openDatabase(p))!.execute('UPDATE sync_queue SET payload = ? WHERE id = ?', [JSON.stringify({
      ...scope, invoiceNumber: first, grandTotal: 250, offlineCreatedAt: '2026-01-01T00:00:00.000Z',
      items: [{ name: 'Socks', qty: 1, rate: 250 }],
    }), 'stuck-1']);
    fireEvent.click(within(entries[0]).getByRole('button', { name: 'Retry' }));
    await screen.findByText('1 need attention');
    await waitFor(() => expect(announced).toBe(1));

    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    fireEvent.click(within(screen.getByTestId('attention-entry')).getByRole('button', { name: 'Discard' }));
    expect(confirm).toHaveBeenCalledWith(
      `Discard bill ${second}? The service will never receive it; a copy stays in the terminal's discard log.`);
    await waitFor(() => expect(screen.queryByText('1 need attention')).toBeNull());
    expect(screen.queryAllByTestId('attention-entry')).toEqual([]);
    const db = (await openDatabase(p))!;
    expect(await db.select('SELECT id, status FROM sync_queue ORDER BY id')).toEqual([{ id: 'stuck-1', status: 'completed' }]);
    expect(await db.select('SELECT id FROM discarded_queue_entries')).toEqual([{ id: 'stuck-2' }]);
  });

  it('saves a sale refused for its number under a new number with one click, and notes that for the next print', async () => {
    const workspace = await signInWithWorkspace(service.baseUrl);
    const scope = { orgId: workspace.storeId, moduleCode: workspace.moduleCode, offlineCreatedAt: '2026-01-01T00:00:00.000Z' };
    const printed = (await allocatedNumbers(service.baseUrl))();
    await enqueue('sale.final', { ...scope, invoiceNumber: printed, grandTotal: 250, items: [{ name: 'Socks', qty: 1, rate: 250 }] }, 'first', p);
    await enqueue('sale.final', { ...scope, invoiceNumber: printed, grandTotal: 300, items: [{ name: 'Cap', qty: 2, rate: 150 }] }, 'clash', p);
    show();
    fireEvent.click(button('Upload'));
    fireEvent.click(await screen.findByText('1 need attention'));
    const entry = await screen.findByTestId('attention-entry');
    expect(entry.textContent).toContain(`Invoice number ${printed} is already used by another sale`);

    fireEvent.click(within(entry).getByRole('button', { name: 'Save under a new number' }));
    await waitFor(() => expect(screen.queryAllByTestId('attention-entry')).toEqual([]));
    const renumbered = await screen.findByTestId('renumbered-entry');
    const fresh = /recorded by the service as (\S+)\.$/.exec(renumbered.textContent ?? '')?.[1];
    expect(renumbered.textContent).toBe(`Bill ${printed} (printed) was recorded by the service as ${fresh}.`);
    expect(fresh).not.toBe(printed);
    expect(await pendingPrintNotes(p)).toBe(`Note: bill ${printed} was saved again as ${fresh}.`);
    const db = (await openDatabase(p))!;
    expect(await db.select("SELECT id, status FROM sync_queue ORDER BY id")).toEqual([
      { id: 'clash', status: 'completed' }, { id: 'first', status: 'completed' },
    ]);
  });

  it('shows a sale the service recorded under another number than the printed one', async () => {
    const workspace = await signInWithWorkspace(service.baseUrl);
    await enqueue('sale.final', { orgId: workspace.storeId, moduleCode: workspace.moduleCode, invoiceNumber: 'INV-77' }, 'sold', p);
    await setEntryStatus('sold', 'completed', null, undefined, p);
    await recordServerInvoiceNumber('sold', 'INV-91', p);
    show();
    fireEvent.click(await screen.findByText('1 renumbered'));
    expect((await screen.findByTestId('renumbered-entry')).textContent)
      .toBe('Bill INV-77 (printed) was recorded by the service as INV-91.');
  });

  it('turns Offline the moment the window loses the network, and syncs by itself when it returns', async () => {
    const workspace = await signInWithWorkspace(service.baseUrl);
    await offlineCustomer(workspace);
    show();
    await screen.findByText('0 products · 0 customers · 1 pending');

    fireEvent(window, new Event('offline'));
    expect(screen.getByText('Offline')).toBeTruthy();
    expect(button('Upload').disabled).toBe(true);
    expect(button('Download').disabled).toBe(true);

    fireEvent(window, new Event('online'));
    await waitFor(() => expect(onRefresh).toHaveBeenCalledTimes(1), { timeout: 30000 });
    expect(announced).toBe(1);
    expect(screen.getByText('Online')).toBeTruthy();
    const { productCount, customerCount } = await counts(workspace);
    expect(productCount).toBeGreaterThan(0);
    await screen.findByText(`${productCount} products · ${customerCount} customers`);
  });

  describe('syncing by itself', () => {
    /** The real client, over a line the test can cut and whose next few sales it can refuse. */
    function flakyLine() {
      const line = { down: false, refuseSales: 0 };
      const real = clientFor(service.baseUrl).client;
      const cut = () => Promise.reject(new Error('connect ECONNREFUSED'));
      const client = {
        ...real,
        get: ((url, options) => (line.down ? cut() : real.get(url, options))) as typeof real.get,
        post: ((url, body, options) => {
          if (line.down) return cut();
          if (url.endsWith('/sync/sale') && line.refuseSales > 0) {
            line.refuseSales -= 1;
            return Promise.reject(new Error('Service is busy, try again shortly.'));
          }
          return real.post(url, body, options);
        }) as typeof real.post,
      };
      return { line, client: () => client };
    }
    /** Retries wait until the test says their time has come. */
    function heldRetries() {
      const due: { run: () => void; delayMs: number; cancelled: boolean }[] = [];
      services.retrySchedule = (run, delayMs) => {
        const entry = { run, delayMs, cancelled: false };
        due.push(entry);
        return () => void (entry.cancelled = true);
      };
      return due;
    }
    async function sale(workspace: { storeId: string; moduleCode: string }) {
      const nextNumber = await allocatedNumbers(service.baseUrl);
      await enqueue('sale.final', {
        orgId: workspace.storeId, moduleCode: workspace.moduleCode, invoiceNumber: nextNumber(), grandTotal: 99,
        offlineCreatedAt: '2026-01-01T00:00:00.000Z', items: [{ name: 'Socks', qty: 1, rate: 99 }],
      }, 'offline sale', p);
    }
    const saleStatus = async () => (await (await openDatabase(p))!.select("SELECT status FROM sync_queue WHERE id = 'offline sale'"))[0];

    it('brings the catalogue up to date every few minutes, so that a scan may bill from it at once', async () => {
      const workspace = await signInWithWorkspace(service.baseUrl);
      forgetCatalogueFreshness();
      services.catalogueRefreshEveryMs = 300;
      show();
      await waitFor(() => expect(announced).toBeGreaterThanOrEqual(2), { timeout: 30000 });
      expect(isCatalogueFresh(workspace.storeId, workspace.moduleCode, p)).toBe(true);
      expect((await counts(workspace)).productCount).toBeGreaterThan(0);
    });

    it('uploads once the service answers again, with no window event and no press of Upload', async () => {
      const workspace = await signInWithWorkspace(service.baseUrl);
      await offlineCustomer(workspace);
      const { line, client } = flakyLine();
      services.client = client;
      line.down = true;
      show();
      await screen.findByText('Offline');

      line.down = false;
      fireEvent.click(screen.getByText('Offline')); // the recheck the control also makes every few seconds
      await waitFor(() => expect(announced).toBe(1), { timeout: 30000 });
      expect(screen.getByText('Online')).toBeTruthy();
      await waitFor(() => expect(screen.queryByText(/pending/)).toBeNull());
    });

    it('tries a refused sale again after 30 s, then after twice as long, until it goes up', async () => {
      const workspace = await signInWithWorkspace(service.baseUrl);
      await sale(workspace);
      const { line, client } = flakyLine();
      services.client = client;
      line.refuseSales = 2;
      const due = heldRetries();
      show();
      await waitFor(() => expect(due).toHaveLength(1));
      expect(due[0].delayMs).toBe(30_000);

      due[0].run();
      await waitFor(() => expect(due).toHaveLength(2));
      expect(due[1].delayMs).toBe(60_000);
      expect(await saleStatus()).toEqual({ status: 'pending' });
      due[1].run();
      await waitFor(() => expect(due).toHaveLength(3));
      expect(due[2].delayMs).toBe(120_000);
      due[2].run();
      await waitFor(async () => expect(await saleStatus()).toEqual({ status: 'completed' }));
      await waitFor(() => expect(due[2].cancelled || due.length === 3).toBe(true));
      expect(due).toHaveLength(3);
    });
  });

  it('without a workspace offers nothing to sync', async () => {
    const tokens = await demoTokens(service.baseUrl);
    storeSignIn(tokens.accessToken, tokens.refreshToken, 'org_user', null);
    show();

    await waitFor(() => expect(screen.getByText('Online')).toBeTruthy());
    expect(screen.getByText('Select a module to sync')).toBeTruthy();
    expect(button('Upload').disabled).toBe(true);
    expect(button('Download').disabled).toBe(true);
    expect(await hoverTextOf('Select a module to sync')).toBe('Choose a store module to download offline cache');
  });
});
