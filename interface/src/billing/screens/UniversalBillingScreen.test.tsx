// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { Platform } from '../../platform';
import { captureWarnings } from '../../platform/testing/consoleWarnings';
import { localServiceForSuite } from '../../platform/testing/localService';
import { startLoopbackServer } from '../../platform/testing/loopbackServer';
import { createTestPlatform } from '../../platform/testing/testPlatform';
import type { ApiClient } from '../../session/apiClient';
import type { TerminalServices } from '../../session/terminalServices';
import { freshSession, recordingClientFor, signInWithModule, type RecordedCall } from '../../session/testing/serviceSession';
import { groupedAmountText } from '../../money/amountText';
import { AppTheme } from '../../theme/AppTheme';
import { loadModuleSetup, saveModuleSetup } from '../../sync/referenceCaches';
import { probeReachability } from '../../session/reachability';
import { findProducts } from '../controller/billingSearches';
import { formatProduct } from '../controller/productLine';
import { columnChoiceKey } from './universalColumns';
import { UniversalBillingScreen } from './UniversalBillingScreen';
import { SETUP_WAIT_MS } from './useUniversalColumns';
import { shiftOpenHere } from '../../shift/testShift';
import { localStorageKey } from '../../sync/referenceCache';

const headers = () => screen.getAllByRole('columnheader').map((cell) => cell.textContent);
const PHARMA_GRID = ['Sno.', 'Barcode', 'Item Name', 'Batch No', 'Expiry (YYYY-MM)', 'Qty', 'MRP', 'Disc Amt', 'GST %', 'Sale Price', 'Net Total', 'Brand', 'Act'];

describe('the universal billing screen of a pharmacy', { timeout: 60000 }, () => {
  const service = localServiceForSuite();
  let p: Platform;
  let client: ApiClient;
  let calls: RecordedCall[];
  let storeId: string;
  const services = (using: ApiClient = client): TerminalServices => ({ platform: p, client: () => using });

  beforeEach(async () => {
    await freshSession();
    localStorage.clear();
    p = createTestPlatform();
    ({ client, calls } = recordingClientFor(service.baseUrl));
    ({ storeId } = await signInWithModule(service.baseUrl, 'POS_PHARMA'));
    await probeReachability(client);
    await shiftOpenHere(p);
    // The setup an earlier test's screen fetched may land after the clear above, while the shift
    // opens: no test starts with it.
    localStorage.removeItem(localStorageKey('moduleSetup', { orgId: storeId, moduleCode: 'POS_PHARMA' }));
  });
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });

  async function opened(using?: ApiClient) {
    render(<AppTheme><UniversalBillingScreen services={services(using)} controllerOptions={{ editInvoiceId: null }} /></AppTheme>);
    await waitFor(() => expect(screen.getByRole('button', { name: 'Add New' })).toHaveProperty('disabled', false), { timeout: 10000 });
  }

  function toggle(label: string) {
    fireEvent.click(screen.getByLabelText('Billing Columns'));
    act(() => fireEvent.click(within(screen.getByRole('menu')).getByLabelText(label)));
    fireEvent.keyDown(screen.getByRole('menu'), { key: 'Escape' });
  }

  it('lays its grid out by the module setup, caches the setup, and puts a found item on the bill', async () => {
    const [record] = await findProducts('tab', services());
    const line = formatProduct(record);
    await opened();
    expect(headers()).toEqual(PHARMA_GRID);
    expect(calls.filter((call) => call.url === '/universal/settings/setup')).toHaveLength(1);
    expect(await loadModuleSetup(storeId, 'POS_PHARMA', { platform: p })).not.toBeNull();

    fireEvent.change(screen.getByPlaceholderText('Search by item name...'), { target: { value: line.name } });
    fireEvent.click(await screen.findByText(`${line.name} - ${line.barcode}`, {}, { timeout: 10000 }));
    await waitFor(() => expect(screen.getAllByRole('row')).toHaveLength(2));
    const cells = within(screen.getAllByRole('row')[1]).getAllByRole('cell').map((cell) => cell.textContent);
    expect(cells[3]).toBe(String(line.moduleData.batchNo ?? '-'));
    expect(cells[9]).toBe(line.rate.toFixed(2));
    expect(screen.getByText(/^NET: ₹/).textContent).toBe(`NET: ₹ ${groupedAmountText(line.rate)}`);
    expect((screen.getByLabelText('GST % of line 1') as HTMLInputElement).value).toBe(String(line.taxRate));
  });

  it('remembers the column choice of this workspace only, a shown column joining at the end', async () => {
    localStorage.setItem(columnChoiceKey('another-store', 'POS_PHARMA'), JSON.stringify(['brand']));
    await opened();
    expect(headers()).toEqual(PHARMA_GRID);
    toggle('MRP');
    toggle('MRP');
    const moved = ['Sno.', 'Barcode', 'Item Name', 'Qty', 'GST %', 'Sale Price', 'Net Total', 'Batch No', 'Expiry (YYYY-MM)', 'Disc Amt', 'Brand', 'MRP', 'Act'];
    await waitFor(() => expect(headers()).toEqual(moved));
    expect(JSON.parse(localStorage.getItem(columnChoiceKey(storeId, 'POS_PHARMA'))!)).toEqual(
      ['barcode', 'name', 'qty', 'gstPercent', 'salePrice', 'netTotal', 'batchNo', 'expiryDate', 'discount', 'brand', 'mrp']);
    cleanup();
    await opened();
    expect(headers()).toEqual(moved);
  });

  it('keeps the cached columns when the setup cannot be fetched, and only the core columns without a cache', async () => {
    captureWarnings();
    const unreachable = recordingClientFor('http://127.0.0.1:9/api').client;
    await opened(unreachable);
    expect(headers()).toEqual(['Sno.', 'Barcode', 'Item Name', 'Qty', 'GST %', 'Sale Price', 'Net Total', 'Act']);
    cleanup();

    await saveModuleSetup(storeId, 'POS_PHARMA', {
      blueprint: { systemFields: ['brand', 'rate'], customFields: [{ key: 'rackNo', name: 'Rack No' }] },
      preferences: { billingSelectedColumns: ['rate', 'rackNo', 'brand'] },
    }, { platform: p });
    await opened(unreachable);
    expect(headers()).toEqual(['Sno.', 'Barcode', 'Item Name', 'Qty', 'GST %', 'Sale Price', 'Net Total', 'Brand', 'Rate', 'Rack No', 'Act']);
  });

  it('shows the bill while a service that never answers holds the setup: cached columns at once, else the core ones after the wait', async () => {
    captureWarnings();
    const hung = await startLoopbackServer(() => {});
    try {
      const silent = recordingClientFor(hung.baseUrl).client;
      const started = Date.now();
      await opened(silent);
      expect(Date.now() - started).toBeGreaterThanOrEqual(SETUP_WAIT_MS);
      expect(headers()).toEqual(['Sno.', 'Barcode', 'Item Name', 'Qty', 'GST %', 'Sale Price', 'Net Total', 'Act']);
      cleanup();

      await saveModuleSetup(storeId, 'POS_PHARMA', { blueprint: { systemFields: ['brand'], customFields: [] },
        preferences: { billingSelectedColumns: ['brand'] } }, { platform: p });
      render(<AppTheme><UniversalBillingScreen services={services(silent)} controllerOptions={{ editInvoiceId: null }} /></AppTheme>);
      // Well short of the request's own time limit, which the grid used to wait out.
      await waitFor(() => expect(screen.getByRole('button', { name: 'Add New' })).toHaveProperty('disabled', false), { timeout: SETUP_WAIT_MS * 3 });
      expect(headers()).toEqual(['Sno.', 'Barcode', 'Item Name', 'Qty', 'GST %', 'Sale Price', 'Net Total', 'Brand', 'Act']);
    } finally {
      await hung.stop();
    }
  });
});
