// @vitest-environment jsdom
import { createServer, type AddressInfo, type Socket } from 'node:net';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { Platform, PrinterService, PrintJob } from '../platform';
import { createPersistentSettings } from '../session/persistentSettings';
import { readSession } from '../session/sessionStore';
import { lastBillOf, lastPrintedBill } from './lastPrintedBill';
import { A4_PRINTER_KEY, PRINT_PREVIEW_KEY, RECEIPT_PRINTER_KEY } from './terminalPrinters';
import { captureWarnings } from '../platform/testing/consoleWarnings';
import { localServiceForSuite } from '../platform/testing/localService';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { startLoopbackServer } from '../platform/testing/loopbackServer';
import { createNodeHttpService } from '../platform/testing/nodeHttpService';
import { forgetPrintedLogos } from './printedLogo';
import { cartLine } from '../money/testCartLine';
import type { ApiClient } from '../session/apiClient';
import { clientFor, freshSession, recordingClientFor, signInWithWorkspace } from '../session/testing/serviceSession';
import { AppTheme } from '../theme/AppTheme';
import { loadOrganizationSettingsCache, saveOrganizationSettingsCache } from '../sync/referenceCaches';
import { amountInWords } from './amountInWords';
import { PrintDialog, type PrintDialogProps } from './PrintDialog';
import { SETTINGS_WAIT_MS } from './usePrintSettings';
import { printableBill } from './testPrintableBill';

const owner = 'owner@demo.tavorin.test';
const unreachable = () => clientFor('http://127.0.0.1:1/api').client;

/** A server that takes connections and never answers, as a hung service does. */
const silentService = (() => {
  const held: Socket[] = [];
  const server = createServer((socket) => held.push(socket));
  return {
    server,
    get url() {
      return `http://127.0.0.1:${(server.address() as AddressInfo).port}/api`;
    },
    start: () => new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve)),
    stop: () => new Promise<void>((resolve) => {
      for (const socket of held) socket.destroy();
      server.close(() => resolve());
    }),
  };
})();
const bill = printableBill([cartLine({ rate: 1250, mrp: 1250, taxRate: 5 })]);

/** The real client, whose answers to GET wait until the test lets them through. */
function heldClient(client: ApiClient) {
  let release = () => {};
  const gate = new Promise<void>((resolve) => (release = resolve));
  return { release, client: { ...client, get: async (url, options) => (await gate, client.get(url, options)) } as ApiClient };
}

/** Which layout and paper the preview holds. */
function preview(): { layout: string; paper: string | undefined } {
  const area = document.querySelector<HTMLElement>('.print-area');
  if (!area) return { layout: 'none', paper: undefined };
  const text = area.textContent ?? '';
  let layout = 'Tax Invoice (A4)';
  if (area.querySelector('.receipt-items')) layout = 'Thermal Receipt';
  else if (text.includes('BILL OF SUPPLY')) layout = 'Bill of Supply (A4)';
  else if (text.includes('Tax Summary')) layout = 'GST Detailed (A4)';
  return { layout, paper: area.dataset.paper };
}

const list = (label: 'Invoice Format' | 'Paper Size') => screen.getByRole('combobox', { name: new RegExp(`^${label}`) });
const chosen = (label: 'Invoice Format' | 'Paper Size') => list(label).textContent;

async function optionsOf(label: 'Invoice Format' | 'Paper Size'): Promise<string[]> {
  fireEvent.mouseDown(list(label));
  const options = within(await screen.findByRole('listbox')).getAllByRole('option').map((option) => option.textContent ?? '');
  fireEvent.keyDown(screen.getByRole('listbox'), { key: 'Escape' });
  await waitFor(() => expect(screen.queryByRole('listbox')).toBeNull());
  return options;
}

async function choose(label: 'Invoice Format' | 'Paper Size', option: string) {
  fireEvent.mouseDown(list(label));
  fireEvent.click(await screen.findByRole('option', { name: option }));
  await waitFor(() => expect(screen.queryByRole('listbox')).toBeNull());
}

describe('print dialog against the local billing service', { timeout: 30000 }, () => {
  const service = localServiceForSuite();
  let p: Platform;
  let warnings: unknown[][];
  let ownerClient: ApiClient;
  let serviceName: string;

  const storeOnService = async (printPreferences: unknown) => {
    await ownerClient.put('/settings/organization', { printPreferences });
  };
  const cache = (data: unknown) => saveOrganizationSettingsCache(data, undefined, undefined, { platform: p });
  const cached = async () => (await loadOrganizationSettingsCache(undefined, undefined, { platform: p }))?.data as Record<string, unknown>;

  function show(client: ApiClient, props: Partial<PrintDialogProps> = {}) {
    const onClose = vi.fn();
    const print = vi.fn();
    const dialog = (open: boolean) => (
      <AppTheme>
        <PrintDialog open={open} printData={bill} onClose={onClose} services={{ platform: p, client: () => client }} print={print} garmentContext={false} {...props} />
      </AppTheme>
    );
    const view = render(dialog(true));
    const reopen = async () => {
      view.rerender(dialog(false));
      await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
      view.rerender(dialog(true));
    };
    return { onClose, print, reopen };
  }
  const loaded = () => waitFor(() => expect(document.querySelector('.print-area')).not.toBeNull());

  beforeAll(() => silentService.start());
  afterAll(() => silentService.stop());

  beforeEach(async () => {
    localStorage.clear();
    await freshSession();
    p = createTestPlatform();
    await signInWithWorkspace(service.baseUrl, owner);
    ownerClient = clientFor(service.baseUrl).client;
    serviceName = ((await ownerClient.get<{ data: { name: string } }>('/settings/organization')).data.data.name);
    warnings = captureWarnings();
  });
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });

  it('shows the cached settings at once, then the service\'s, and caches what the service gave', async () => {
    await storeOnService({ defaultTemplateId: 'thermal_compact', defaultPaperSize: 'A4' });
    await cache({ name: 'Cached Corner Store', printPreferences: { defaultTemplateId: 'standard_gst_a4', defaultPaperSize: '80mm' } });
    const held = heldClient(clientFor(service.baseUrl).client);
    show(held.client);

    await screen.findByText('Cached Corner Store');
    expect(preview()).toEqual({ layout: 'Tax Invoice (A4)', paper: 'A4' });
    expect(chosen('Invoice Format')).toBe('Tax Invoice (A4)');

    // The cashier's choice in the meantime gives way to the service's defaults.
    await choose('Invoice Format', 'Bill of Supply (A4)');
    held.release();
    await screen.findByText(serviceName);
    expect(preview()).toEqual({ layout: 'Thermal Receipt', paper: '58mm' });
    expect(chosen('Paper Size')).toBe('58mm (Small Thermal)');
    await waitFor(async () => expect(await cached()).toMatchObject({ name: serviceName, printPreferences: { defaultPaperSize: 'A4' } }));
    expect(warnings).toEqual([]);
  });

  it('choosing a format switches the layout and keeps the paper within what it allows; reopening returns to the defaults', async () => {
    await storeOnService({ defaultTemplateId: 'thermal_compact', defaultPaperSize: '80mm' });
    const { reopen } = show(clientFor(service.baseUrl).client);
    await loaded();
    await waitFor(() => expect(chosen('Paper Size')).toBe('80mm (Thermal)'));
    expect(await optionsOf('Invoice Format')).toEqual(['Thermal Receipt', 'Tax Invoice (A4)', 'Bill of Supply (A4)', 'GST Detailed (A4)']);
    expect(await optionsOf('Paper Size')).toEqual(['80mm (Thermal)', '58mm (Small Thermal)']);

    for (const format of ['Tax Invoice (A4)', 'Bill of Supply (A4)', 'GST Detailed (A4)']) {
      await choose('Invoice Format', format);
      expect(preview()).toEqual({ layout: format, paper: 'A4' });
    }
    expect(await optionsOf('Paper Size')).toEqual(['A4 (Standard)']);

    await choose('Invoice Format', 'Thermal Receipt');
    expect(preview()).toEqual({ layout: 'Thermal Receipt', paper: '58mm' });
    await choose('Paper Size', '80mm (Thermal)');
    expect(preview()).toEqual({ layout: 'Thermal Receipt', paper: '80mm' });

    await choose('Invoice Format', 'GST Detailed (A4)');
    await reopen();
    await waitFor(() => expect(preview()).toEqual({ layout: 'Thermal Receipt', paper: '80mm' }));
  });

  it.each([
    ['an unknown format', { defaultTemplateId: 'gst_fancy_v2', defaultPaperSize: 'A4' }, { layout: 'Thermal Receipt', paper: '58mm' }, true],
    ['the detailed invoice without the words setting', { defaultTemplateId: 'detailed_gst_a4' }, { layout: 'GST Detailed (A4)', paper: 'A4' }, true],
    ['the detailed invoice without words', { defaultTemplateId: 'detailed_gst_a4', showAmountInWords: false }, { layout: 'GST Detailed (A4)', paper: 'A4' }, false],
  ])('stored preferences naming %s', async (_, stored, expected, words) => {
    await storeOnService(stored);
    show(clientFor(service.baseUrl).client);
    await waitFor(() => expect(preview()).toEqual(expected));
    const inWords = screen.queryByText(amountInWords(bill.totals!.net as number));
    expect(inWords !== null).toBe(words && expected.paper === 'A4');
    if (expected.layout === 'Thermal Receipt') expect(await optionsOf('Paper Size')).toEqual(['80mm (Thermal)', '58mm (Small Thermal)']);
  });

  it('Save Default stores the current choice with every other preference kept, sending nothing else', async () => {
    await storeOnService({ copyLabel: 'DUPLICATE', footerNote: 'Thank you for shopping' });
    const recording = recordingClientFor(service.baseUrl);
    show(recording.client);
    await loaded();
    expect(screen.queryByRole('button', { name: 'Save Default' })).toBeNull();

    await choose('Invoice Format', 'Bill of Supply (A4)');
    expect(screen.getByText('DUPLICATE')).toBeTruthy();
    fireEvent.click(screen.getByRole('checkbox', { name: 'Save current format as organization default' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save Default' }));
    expect(screen.getByRole('button', { name: 'Saving...' })).toHaveProperty('disabled', true);
    await waitFor(() => expect(screen.queryByRole('button', { name: /Save Default|Saving/ })).toBeNull());
    expect(screen.getByRole('checkbox')).toHaveProperty('checked', false);

    const expected = {
      defaultTemplateId: 'bill_of_supply', defaultPaperSize: 'A4', showAmountInWords: true, copyLabel: 'DUPLICATE', footerNote: 'Thank you for shopping',
    };
    expect(recording.calls.filter((call) => call.method === 'PUT')).toEqual([
      { method: 'PUT', url: '/settings/organization', body: { printPreferences: expected } },
    ]);
    const stored = await ownerClient.get<{ data: { name: string; printPreferences: unknown } }>('/settings/organization');
    expect(stored.data.data).toMatchObject({ name: serviceName, printPreferences: expected });
    // Offline, the next opening starts from the saved default.
    expect(await cached()).toMatchObject({ name: serviceName, printPreferences: expected });
    expect(warnings).toEqual([]);
  });

  it('Save Default that cannot reach the service keeps the box ticked and the button usable', async () => {
    await cache({ name: 'Cached Corner Store' });
    show(unreachable());
    await screen.findByText('Cached Corner Store');
    fireEvent.click(screen.getByRole('checkbox', { name: 'Save current format as organization default' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save Default' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Save Default' })).toHaveProperty('disabled', false));
    expect(screen.getByRole('checkbox')).toHaveProperty('checked', true);
    expect(warnings.map(([message]) => message)).toEqual(['Failed to save print preferences']);
  });

  it.each([
    ['with settings cached, shows them and reports nothing', { name: 'Cached Corner Store' }, unreachable, 'Cached Corner Store', []],
    ['without settings cached, shows the placeholder seller once the request fails', null, unreachable, 'YOUR BUSINESS NAME', ['Failed to load org settings for print']],
    // A service that takes the connection and never answers must not hold the print for long.
    ['without settings cached, gives up on a service that never answers', null, () => clientFor(silentService.url).client, 'YOUR BUSINESS NAME', ['Failed to load org settings for print']],
  ])('offline %s', async (_, cachedSettings, client, seller, logged) => {
    if (cachedSettings) await cache(cachedSettings);
    const { print } = show(client());
    await screen.findByText(seller, undefined, { timeout: SETTINGS_WAIT_MS * 3 });
    await waitFor(() => expect(screen.getByRole('button', { name: 'Print' })).toHaveProperty('disabled', false));
    expect(preview()).toEqual({ layout: 'Thermal Receipt', paper: '80mm' });
    fireEvent.click(screen.getByRole('button', { name: 'Print' }));
    expect(print).toHaveBeenCalledTimes(1);
    expect(warnings.map(([message]) => message)).toEqual(logged);
  });

  it('Print waits for the settings; Done closes; without a bill nothing shows', async () => {
    const held = heldClient(clientFor(service.baseUrl).client);
    const { print, onClose } = show(held.client);
    expect(screen.getByRole('button', { name: 'Print' })).toHaveProperty('disabled', true);
    expect(screen.getByRole('progressbar')).toBeTruthy();
    held.release();
    await waitFor(() => expect(screen.getByRole('button', { name: 'Print' })).toHaveProperty('disabled', false));
    fireEvent.click(screen.getByRole('button', { name: 'Print' }));
    expect(print).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Done' }));
    expect(onClose).toHaveBeenCalledTimes(1);

    cleanup();
    show(clientFor(service.baseUrl).client, { printData: null });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  describe('the organisation\'s logo', () => {
    // A 1 x 1 PNG.
    const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');
    const asked: string[] = [];
    let answering = true;
    let logoServer: Awaited<ReturnType<typeof startLoopbackServer>>;
    const origin = () => logoServer.baseUrl.replace(/\/api$/, '');
    const imageSources = () => [...document.querySelectorAll<HTMLImageElement>('.print-area img')].map((image) => image.getAttribute('src'));

    beforeAll(async () => {
      logoServer = await startLoopbackServer((request, response) => {
        asked.push(request.url ?? '');
        if (!answering) response.writeHead(503).end();
        else if (request.url === '/logo.png') response.writeHead(200, { 'content-type': 'image/png' }).end(png);
        else response.writeHead(200, { 'content-type': 'text/html' }).end('<img src=x onerror=alert(1)>');
      });
    });
    afterAll(() => logoServer.stop());
    beforeEach(() => {
      forgetPrintedLogos();
      asked.length = 0;
      answering = true;
    });
    afterEach(async () => {
      await ownerClient.put('/settings/organization', { logoUrl: '' });
    });

    it.each([
      ['served on this computer prints, fetched by the host and shown as a data URL', () => `${origin()}/logo.png`, true],
      ['that is not an image prints no logo', () => `${origin()}/page.html`, false],
      ['off the allow-list is never fetched, and the bill prints without it', () => 'https://logo.attacker.test/logo.png', false],
    ])('a logo %s', async (_, logoUrl, shown) => {
      const http = createNodeHttpService();
      p = createTestPlatform({ http });
      await ownerClient.put('/settings/organization', { logoUrl: logoUrl() });
      const { print } = show(clientFor(service.baseUrl).client);
      await waitFor(() => expect(screen.getByRole('button', { name: 'Print' })).toHaveProperty('disabled', false));
      await screen.findByText(serviceName);
      const printed = shown ? [`data:image/png;base64,${png.toString('base64')}`] : [];
      for (const format of ['Thermal Receipt', 'Tax Invoice (A4)']) {
        await choose('Invoice Format', format);
        await waitFor(() => expect(imageSources()).toEqual(printed));
      }
      fireEvent.click(screen.getByRole('button', { name: 'Print' }));
      expect(print).toHaveBeenCalledTimes(1);
      if (logoUrl().startsWith('https:')) expect(http.startedConnections()).toBe(0);
      else expect(asked).toEqual([new URL(logoUrl()).pathname]);
      expect(warnings.map(([message]) => message)).toEqual(shown ? [] : ['Printed logo unavailable:']);
    });

    it('a logo printed once prints again after a restart while its address does not answer', async () => {
      p = createTestPlatform({ http: createNodeHttpService() });
      await ownerClient.put('/settings/organization', { logoUrl: `${origin()}/logo.png` });
      const dataUrl = `data:image/png;base64,${png.toString('base64')}`;
      show(clientFor(service.baseUrl).client);
      await screen.findByText(serviceName);
      await waitFor(() => expect(imageSources()).toEqual([dataUrl]));

      cleanup();
      forgetPrintedLogos();
      answering = false;
      const { print } = show(clientFor(service.baseUrl).client);
      await screen.findByText(serviceName);
      await waitFor(() => expect(imageSources()).toEqual([dataUrl]));
      await waitFor(() => expect(screen.getByRole('button', { name: 'Print' })).toHaveProperty('disabled', false));
      fireEvent.click(screen.getByRole('button', { name: 'Print' }));
      expect(print).toHaveBeenCalledTimes(1);
      await waitFor(() => expect(warnings.map(([message]) => message)).toEqual(['Printed logo unavailable:']));
    });
  });

  it('prints on the terminal\'s printer of each format, picked from the installed ones, with the copies asked for, and keeps the printed bill', { timeout: 60000 }, async () => {
    const jobs: PrintJob[] = [];
    const printer: PrinterService = {
      list: async () => ({ printers: ['Counter Roll', 'Office A4'], defaultPrinter: 'Office A4' }),
      print: async (job) => { jobs.push(job); return { printed: true, printerName: job.printerName }; },
    };
    p = { ...p, printer };
    await storeOnService({ defaultTemplateId: 'thermal_compact', defaultPaperSize: '80mm' });
    show(clientFor(service.baseUrl).client, { print: undefined });
    await loaded();
    await waitFor(() => expect(screen.getByRole('button', { name: 'Print' })).toHaveProperty('disabled', false));

    // The printer fields show once the installed printers are listed, which may come after the settings.
    const pick = async (label: string, option: string) => {
      fireEvent.mouseDown(await screen.findByRole('combobox', { name: new RegExp(`^${label}`) }));
      fireEvent.click(await screen.findByRole('option', { name: option }));
      await waitFor(() => expect(screen.queryByRole('listbox')).toBeNull());
    };
    await pick('Receipt Printer', 'Counter Roll');
    fireEvent.change(screen.getByRole('spinbutton', { name: 'Copies' }), { target: { value: '3' } });
    fireEvent.click(screen.getByRole('button', { name: 'Print' }));
    await waitFor(() => expect(jobs).toHaveLength(1));
    expect(jobs[0]).toMatchObject({ pageWidthMm: 80, printerName: 'Counter Roll', copies: 3 });
    expect(jobs[0].showDialog).toBeUndefined();

    await choose('Invoice Format', 'Tax Invoice (A4)');
    await pick('A4 Printer', 'Office A4');
    fireEvent.change(screen.getByRole('spinbutton', { name: 'Copies' }), { target: { value: '250' } });
    fireEvent.click(screen.getByRole('button', { name: 'Print' }));
    await waitFor(() => expect(jobs).toHaveLength(2));
    expect(jobs[1]).toMatchObject({ pageWidthMm: 210, pageHeightMm: 297, printerName: 'Office A4', copies: 20 });

    // Kept on this terminal, one printer per format, not in the organisation's settings.
    expect(localStorage.getItem(RECEIPT_PRINTER_KEY)).toBe('Counter Roll');
    expect(localStorage.getItem(A4_PRINTER_KEY)).toBe('Office A4');
    const stored = await ownerClient.get<{ data: Record<string, unknown> }>('/settings/organization');
    expect(JSON.stringify(stored.data.data)).not.toContain('Counter Roll');
    const session = readSession();
    expect(lastPrintedBill(createPersistentSettings(localStorage, null), session)).toMatchObject({ invoiceNumber: bill.invoiceNumber });
    expect(lastPrintedBill(createPersistentSettings(localStorage, null), { ...session, storeId: 'another-store' })).toBeNull();

    // "Ask on the next print" forgets the choice: the next print asks through the system dialog.
    await pick('A4 Printer', 'Ask on the next print');
    expect(localStorage.getItem(A4_PRINTER_KEY)).toBeNull();
    expect(warnings).toEqual([]);
  });

  describe('a bill just saved, with a receipt printer picked', () => {
    const terminal = () => createPersistentSettings(localStorage, null);
    /** The host's printer: the jobs it took, failing with this text when given one; `printing` runs as it takes each. */
    function receiptPrinter(failure = '', printing: (job: PrintJob) => Promise<void> = async () => {}) {
      const jobs: PrintJob[] = [];
      p = {
        ...p,
        printer: {
          list: async () => ({ printers: ['Counter Roll'], defaultPrinter: 'Counter Roll' }),
          print: async (job) => {
            await printing(job);
            jobs.push(job);
            if (failure) throw new Error(failure);
            return { printed: true, printerName: job.printerName };
          },
        },
      };
      return jobs;
    }

    it('prints straight on it without the dialog, and says so when that print fails, keeping the bill to print again', async () => {
      await storeOnService({ defaultTemplateId: 'thermal_compact', defaultPaperSize: '80mm' });
      for (const failure of ['', 'The printer is out of paper.']) {
        cleanup();
        localStorage.setItem(RECEIPT_PRINTER_KEY, 'Counter Roll');
        const jobs = receiptPrinter(failure);
        const onPrintFailure = vi.fn();
        const { onClose } = show(clientFor(service.baseUrl).client, { print: undefined, printStraight: true, onPrintFailure });
        await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
        expect(screen.queryByRole('dialog')).toBeNull();
        expect(jobs).toEqual([expect.objectContaining({ pageWidthMm: 80, printerName: 'Counter Roll', copies: 1 })]);
        expect(jobs[0].showDialog).toBeUndefined();
        expect(lastBillOf(terminal(), readSession())).toEqual({ bill: expect.objectContaining({ invoiceNumber: bill.invoiceNumber }), printed: !failure });
        expect(onPrintFailure.mock.calls).toEqual(failure
          ? [[`Bill ${bill.invoiceNumber} is saved but did not print: ${failure}. Ctrl+L prints it.`]] : []);
      }
      expect(warnings).toEqual([]);
    });

    it('prints a bill saved while the last one prints after it, each on its own page, and closes after the last', async () => {
      await storeOnService({ defaultTemplateId: 'thermal_compact', defaultPaperSize: '80mm' });
      localStorage.setItem(RECEIPT_PRINTER_KEY, 'Counter Roll');
      const next = { ...bill, invoiceNumber: 'INV-0043' };
      // The host takes its time over the first page; what it prints is what the page shows when it gets to it.
      let letPrint = () => {};
      const firstTaken = new Promise<void>((resolve) => (letPrint = resolve));
      const printedNumbers: string[] = [];
      receiptPrinter('', async () => {
        if (printedNumbers.length === 0) await firstTaken;
        printedNumbers.push(document.querySelector('.print-area')?.textContent?.match(/INV-00\d\d/)?.[0] ?? 'nothing');
      });
      const onClose = vi.fn();
      const client = clientFor(service.baseUrl).client;
      const dialog = (printData: typeof bill) => (
        <AppTheme>
          <PrintDialog open printData={printData} onClose={onClose} services={{ platform: p, client: () => client }} garmentContext={false} printStraight />
        </AppTheme>
      );
      const view = render(dialog(bill));
      await waitFor(() => expect(document.querySelector('[data-testid="straight-print"] .print-area')).not.toBeNull());
      view.rerender(dialog(next));
      letPrint();
      await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
      expect(printedNumbers).toEqual(['INV-0042', 'INV-0043']);
      expect(lastPrintedBill(terminal(), readSession())).toMatchObject({ invoiceNumber: 'INV-0043' });
    });

    it.each([
      ['the first print, no printer picked yet', {}, 'thermal_compact'],
      ['"Preview before printing" ticked', { [RECEIPT_PRINTER_KEY]: 'Counter Roll', [PRINT_PREVIEW_KEY]: 'on' }, 'thermal_compact'],
      ['an A4 format', { [RECEIPT_PRINTER_KEY]: 'Counter Roll' }, 'standard_gst_a4'],
    ])('shows the dialog for %s', async (_case, stored: Record<string, string>, defaultTemplateId) => {
      await storeOnService({ defaultTemplateId, defaultPaperSize: '80mm' });
      for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
      const jobs = receiptPrinter();
      const { onClose } = show(clientFor(service.baseUrl).client, { print: undefined, printStraight: true });
      await loaded();
      await waitFor(() => expect(screen.getByRole('button', { name: 'Print' })).toHaveProperty('disabled', false));
      expect(screen.getByRole('dialog')).toBeTruthy();
      expect(jobs).toEqual([]);
      expect(onClose).not.toHaveBeenCalled();
    });

    it('"Preview before printing" is kept on this terminal, off until ticked', async () => {
      await storeOnService({ defaultTemplateId: 'thermal_compact', defaultPaperSize: '80mm' });
      localStorage.setItem(RECEIPT_PRINTER_KEY, 'Counter Roll');
      receiptPrinter();
      show(clientFor(service.baseUrl).client, { print: undefined });
      const box = await screen.findByRole('checkbox', { name: 'Preview before printing' });
      expect(box).toHaveProperty('checked', false);
      fireEvent.click(box);
      expect(localStorage.getItem(PRINT_PREVIEW_KEY)).toBe('on');
      await waitFor(() => expect(box).toHaveProperty('checked', true));
      fireEvent.click(box);
      expect(localStorage.getItem(PRINT_PREVIEW_KEY)).toBeNull();
    });
  });
});
