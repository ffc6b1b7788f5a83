// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import type { Platform } from '../platform';
import { captureWarnings } from '../platform/testing/consoleWarnings';
import { localServiceForSuite } from '../platform/testing/localService';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { cacheCounts } from '../cache/catalogue';
import { AppTheme } from '../theme/AppTheme';
import { syncErrorTexts } from '../sync/syncErrorText';
import { ApiError, type ApiClient } from '../session/apiClient';
import { endpoints } from '../session/serviceEndpoints';
import { readSession, storeSignIn, storeWorkspace } from '../session/sessionStore';
import type { TerminalServices } from '../session/terminalServices';
import { clientFor, demoTokens, freshSession } from '../session/testing/serviceSession';
import { WorkspacePage } from './WorkspacePage';

/** A client whose device registration is answered as given: by default as a server without the desktop routes would. */
function refusingRegistration(status = 404, data: unknown = '') {
  return (client: ApiClient): ApiClient => ({
    ...client,
    post: async (url, body, options) => {
      if (url !== endpoints.registerDevice) return client.post(url, body, options);
      const request = { url };
      throw new ApiError(`Request failed with status code ${status}`, request, { data, status, statusText: '', headers: {}, request });
    },
  });
}
const withoutDeviceRoutes = refusingRegistration();

// Choosing a workspace downloads a demo store, which takes seconds here.
describe('workspace page against the local billing service', { timeout: 60000 }, () => {
  const service = localServiceForSuite();
  let p: Platform;
  let errors: unknown[][];
  beforeEach(async () => {
    await freshSession();
    p = createTestPlatform();
    captureWarnings();
    errors = [];
    vi.spyOn(console, 'error').mockImplementation((...args: unknown[]) => void errors.push(args));
  });
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });

  async function open(email: string, client: (real: ApiClient) => ApiClient = (real) => real) {
    const tokens = await demoTokens(service.baseUrl, email);
    storeSignIn(tokens.accessToken, tokens.refreshToken, 'org_user', { email });
    // A workspace left from before is gone once the page opens.
    storeWorkspace('old-store', 'Old Store', 'POS_PHARMA');
    const wired = client(clientFor(service.baseUrl).client);
    const services: TerminalServices = { platform: p, client: () => wired };
    render(
      <AppTheme>
        <MemoryRouter initialEntries={['/workspace']}>
          <Routes>
            <Route path="/workspace" element={<WorkspacePage services={services} />} />
            <Route path="/billing" element={<p>Billing screen</p>} />
          </Routes>
        </MemoryRouter>
      </AppTheme>,
    );
  }

  it('offers every module of every store, and a chosen module is downloaded before billing opens', async () => {
    await open('cashier@demo.tavorin.test');
    const fashion = (await screen.findByText('Mehta Fashion House, MG Road')).closest('.MuiCard-root') as HTMLElement;
    expect(within(fashion).getAllByRole('button').map((button) => button.textContent)).toEqual(['Garments & Apparel', 'Footwear POS']);
    const warehouse = screen.getByText('Mehta Warehouse, Bhiwandi').closest('.MuiCard-root') as HTMLElement;
    expect(within(warehouse).queryAllByRole('button')).toEqual([]);
    expect(within(warehouse).getByText('This store has no billing modules yet.')).toBeTruthy();
    // The workspace in use stays until another is chosen.
    expect(readSession().storeId).toBe('old-store');

    fireEvent.click(screen.getByRole('button', { name: 'Pharma POS' }));
    await screen.findByText('Billing screen', {}, { timeout: 30000 });
    const { storeId, storeName, moduleCode } = readSession();
    expect([storeName, moduleCode]).toEqual(['Sanjeevani Medicals', 'POS_PHARMA']);
    const counts = await cacheCounts(storeId, moduleCode, p);
    expect(counts.productCount).toBeGreaterThan(0);
    expect(counts.lastBootstrapAt).not.toBe('');
  });

  it('starts one download for a module clicked twice in quick succession', async () => {
    const asked: string[] = [];
    await open('cashier@demo.tavorin.test', (real) => ({
      ...real,
      get: (url, options) => {
        asked.push(url.split('?')[0]);
        return real.get(url, options);
      },
      post: (url, body, options) => {
        asked.push(url.split('?')[0]);
        return real.post(url, body, options);
      },
    }));
    const pharma = await screen.findByRole('button', { name: 'Pharma POS' });
    fireEvent.click(pharma);
    await new Promise((resolve) => setTimeout(resolve, 10));
    fireEvent.click(pharma);
    await screen.findByText('Billing screen', {}, { timeout: 30000 });
    expect(asked.filter((url) => url === endpoints.registerDevice)).toHaveLength(1);
    expect(asked.filter((url) => url === endpoints.allocateNumbers)).toHaveLength(1);
  });

  it('offline offers the stores last listed, says which modules are downloaded, and "Continue" goes back to billing', async () => {
    await open('cashier@demo.tavorin.test');
    fireEvent.click(await screen.findByRole('button', { name: 'Pharma POS' }));
    await screen.findByText('Billing screen', {}, { timeout: 30000 });
    cleanup();

    const unreachable = clientFor('http://127.0.0.1:1/api').client;
    await open('cashier@demo.tavorin.test', () => unreachable);
    const pharmacy = (await screen.findByText('Sanjeevani Medicals')).closest('.MuiCard-root') as HTMLElement;
    expect(within(pharmacy).getByText('Downloaded')).toBeTruthy();
    const fashion = screen.getByText('Mehta Fashion House, MG Road').closest('.MuiCard-root') as HTMLElement;
    expect(within(fashion).getAllByText('Not downloaded')).toHaveLength(2);
    expect(screen.queryByText('Failed to load stores.')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
    await screen.findByText('Billing screen');
    expect(readSession()).toMatchObject({ storeId: 'old-store', moduleCode: 'POS_PHARMA' });
  });

  it('prepares the only workspace of an organisation without a click', async () => {
    // The texts pass quickly: every one shown is written down as it appears.
    const shown = new Set<string>();
    const bar = new Set<string>();
    const watcher = new MutationObserver(() => {
      document.querySelectorAll('[role="alert"]').forEach((alert) => shown.add(alert.textContent ?? ''));
      document.querySelectorAll('[role="progressbar"]').forEach((progress) => bar.add(progress.getAttribute('aria-valuenow') ?? 'indeterminate'));
    });
    watcher.observe(document.body, { subtree: true, childList: true, characterData: true });
    await open('solo@demo.tavorin.test');
    await screen.findByText('Billing screen', {}, { timeout: 30000 });
    watcher.disconnect();
    expect(shown).toContain('Single module found. Preparing billing terminal...');
    expect(shown).toContain('Downloading products and customers for offline billing...');
    // The download shows how far it has come, page by page, and ends full.
    expect(bar).toContain('100');
    expect([...bar].filter((value) => value !== 'indeterminate' && value !== '100').length).toBeGreaterThan(0);
    expect(readSession().moduleCode).not.toBe('');
  });

  it('shows why the first download failed, does not try again by itself, and lets the cashier bill online', async () => {
    await open('solo@demo.tavorin.test', withoutDeviceRoutes);
    const alert = await screen.findByText(`Device registration failed: ${syncErrorTexts.notFound}`);
    expect(errors.map(([first]) => first)).toEqual(['Initial bootstrap failed:']);
    expect(screen.queryByRole('progressbar')).toBeNull();

    // The workspace stays chosen: billing works online and with whatever the cache holds.
    expect(readSession().storeId).not.toBe('');
    fireEvent.click(within(alert.closest('[role="alert"]') as HTMLElement).getByRole('button', { name: 'Continue online' }));
    await screen.findByText('Billing screen');
    expect(errors).toHaveLength(1);
  });

  it('keeps the service\'s own refusal, and after a later upload still offers to bill online or switch store', async () => {
    await open('solo@demo.tavorin.test', refusingRegistration(403, { success: false, message: 'Device not allowed' }));
    await screen.findByText('Device registration failed: Device not allowed');

    // A successful upload reloads the store list; the page must not go back to a spinner.
    const upload = await screen.findByRole('button', { name: /Upload/ });
    await vi.waitFor(() => expect(upload.hasAttribute('disabled')).toBe(false));
    fireEvent.click(upload);
    await vi.waitFor(() => expect(screen.queryByText('Device registration failed: Device not allowed')).toBeNull());
    await vi.waitFor(() => expect(screen.queryAllByRole('progressbar')).toEqual([]), { timeout: 5000 });
    expect(screen.getByRole('button', { name: 'Continue online' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Switch store' }));
    expect(screen.getByText('Sharma Electronics, Karol Bagh')).toBeTruthy();
  });

  it('says so when the stores cannot be loaded', async () => {
    await open('cashier@demo.tavorin.test', () => clientFor('https://billing.example.in/api').client);
    await screen.findByText('Failed to load stores.');
    expect(screen.getByText('No active store found')).toBeTruthy();
  });
});
