// @vitest-environment jsdom
// Every key of the key map does its action on both billing screens, against the local service.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { Platform } from '../../platform';
import { localServiceForSuite } from '../../platform/testing/localService';
import { createTestPlatform } from '../../platform/testing/testPlatform';
import type { ApiClient } from '../../session/apiClient';
import { freshSession, recordingClientFor, signInWithModule } from '../../session/testing/serviceSession';
import { AppTheme } from '../../theme/AppTheme';
import { probeReachability } from '../../session/reachability';
import { findProducts } from '../controller/billingSearches';
import { formatProduct } from '../controller/productLine';
import { GarmentBillingScreen } from '../screens/GarmentBillingScreen';
import { UniversalBillingScreen } from '../screens/UniversalBillingScreen';
import { KEY_MAP, type KeyAction, type KeyChord } from '../../keys/keyMap';
import { findKeyTarget } from './keyTargets';
import { openDatabase } from '../../cache/localDatabase';
import { shiftOpenHere } from '../../shift/testShift';

const chordOf = (action: KeyAction): KeyChord => KEY_MAP.find((binding) => binding.action === action)!.chord;

/** Presses an action's key where focus is, as the keyboard would. */
function press(action: KeyAction) {
  const { key, ctrl, alt, shift } = chordOf(action);
  fireEvent.keyDown(document.activeElement ?? document.body, { key, ctrlKey: !!ctrl, altKey: !!alt, shiftKey: !!shift });
}

const focused = () => document.activeElement as HTMLElement;
const isFocused = (label: string) => expect(focused().getAttribute('data-key-target')).toBe(label);
const rows = () => screen.getAllByRole('row').slice(1);
const quantity = (line: number) => (screen.getByLabelText(new RegExp(`^(QTY|Qty) of line ${line}$`)) as HTMLInputElement).value;
const selectedLine = () => rows().findIndex((row) => row.getAttribute('aria-selected') === 'true') + 1;

const SCREENS = [
  { name: 'garment', moduleCode: 'POS_GARMENT', search: 'shirt', Screen: GarmentBillingScreen },
  { name: 'universal', moduleCode: 'POS_PHARMA', search: 'tab', Screen: UniversalBillingScreen },
];

describe.each(SCREENS)('the keys of the $name billing screen', { timeout: 120000 }, ({ moduleCode, search, Screen }) => {
  const service = localServiceForSuite();
  let p: Platform;
  let client: ApiClient;

  beforeEach(async () => {
    await freshSession();
    localStorage.clear();
    p = createTestPlatform();
    ({ client } = recordingClientFor(service.baseUrl));
    await signInWithModule(service.baseUrl, moduleCode);
    await probeReachability(client);
  });
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });

  async function opened() {
    await shiftOpenHere(p);
    render(<AppTheme><Screen services={{ platform: p, client: () => client }} controllerOptions={{ editInvoiceId: null }} /></AppTheme>);
    await waitFor(() => expect((screen.getByLabelText('Bill No') as HTMLInputElement).value).not.toMatch(/^INV-\d{6}$|^$/), { timeout: 20000 });
    await waitFor(() => expect(screen.getByRole('button', { name: 'Add New' })).toHaveProperty('disabled', false), { timeout: 20000 });
  }

  async function scan(barcode: string) {
    const field = findKeyTarget('barcode') as HTMLInputElement;
    fireEvent.change(field, { target: { value: barcode } });
    fireEvent.keyDown(field, { key: 'Enter' });
    await waitFor(() => expect(field.value).toBe(''), { timeout: 20000 });
  }

  async function twoLines() {
    const found = (await findProducts(search, { platform: p, client: () => client })).map(formatProduct);
    // Two lines need two barcodes: variants sharing a barcode merge into one line.
    const distinct = found.filter((line, index) => line.barcode && found.findIndex((other) => other.barcode === line.barcode) === index);
    await scan(distinct[0].barcode);
    await scan(distinct[1].barcode);
    // The field clears at Enter; the lines land once their lookups answer.
    await waitFor(() => expect(rows()).toHaveLength(2), { timeout: 20000 });
    return distinct;
  }

  it('moves focus to each field by its key, and back to the barcode field', async () => {
    await opened();
    isFocused('barcode');
    const moves: [KeyAction, string][] = [
      ['itemSearch', 'itemSearch'], ['customerName', 'customerName'], ['mobileNumber', 'mobileNumber'],
      ['paymentAmount', 'cashAmount'], ['focusBarcode', 'barcode'],
    ];
    for (const [action, target] of moves) {
      press(action);
      isFocused(target);
    }

    press('addPaymentMode');
    await waitFor(() => isFocused('paymentAmount-0'));
    press('invoiceType');
    await waitFor(() => isFocused('gstin'));
    press('invoiceType');
    await waitFor(() => expect(findKeyTarget('gstin')).toBeNull());
    isFocused('barcode');

    // The legend lists every key; Escape closes it and the barcode field has focus again.
    press('showKeys');
    const legend = await screen.findByRole('dialog', { name: 'Keyboard keys' });
    for (const binding of KEY_MAP) expect(within(legend).getByText(binding.label)).toBeTruthy();
    fireEvent.keyDown(focused(), { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => isFocused('barcode'));

    press('draftsList');
    await screen.findByRole('menu');
    fireEvent.keyDown(focused(), { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('menu')).toBeNull());
    await waitFor(() => isFocused('barcode'));
  });

  it('selects lines, changes and removes them, types a return quantity and starts a new bill on request', async () => {
    await opened();
    const scanned = await twoLines();
    // The newest line is selected once it has landed.
    await waitFor(() => expect(selectedLine()).toBe(2));
    press('previousLine');
    expect(selectedLine()).toBe(1);
    press('quantityUp');
    expect(quantity(1)).toBe('2');
    press('nextLine');
    press('quantityDown');
    press('quantityDown');
    expect(quantity(2)).toBe('-1');

    // The cell shows what is typed, a lone "-" too, and Enter goes back to the barcode field.
    press('previousLine');
    press('editQuantity');
    const cell = focused() as HTMLInputElement;
    expect(cell.getAttribute('aria-label')).toMatch(/of line 1$/);
    // A quantity key while the cell has focus shows at once in the cell.
    press('quantityUp');
    expect(cell.value).toBe('3');
    fireEvent.change(cell, { target: { value: '' } });
    expect(cell.value).toBe('');
    fireEvent.change(cell, { target: { value: '-' } });
    expect(cell.value).toBe('-');
    fireEvent.change(cell, { target: { value: '-3' } });
    fireEvent.keyDown(cell, { key: 'Enter' });
    isFocused('barcode');
    expect(quantity(1)).toBe('-3');

    press('removeLine');
    expect(rows()).toHaveLength(1);
    expect(selectedLine()).toBe(1);
    // A line scanned while another is selected takes the selection.
    await scan(scanned[0].barcode);
    await waitFor(() => expect(rows()).toHaveLength(2), { timeout: 20000 });
    expect(selectedLine()).toBe(2);

    // A new bill asks first; Enter keeps the bill, as the safe answer.
    press('newBill');
    const question = await screen.findByRole('dialog');
    expect(question.textContent).toContain('The bill on screen has 2 lines. Discard it?');
    await waitFor(() => expect(focused().textContent).toBe('Keep'));
    fireEvent.keyDown(focused(), { key: 'Enter' });
    fireEvent.click(focused());
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(rows()).toHaveLength(2);
    press('newBill');
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'Discard' }));
    await waitFor(() => expect(screen.queryAllByRole('row')).toHaveLength(1));
    await waitFor(() => isFocused('barcode'));
  });

  it('saves a draft and a final bill by key, prints from the dialog and comes back to the barcode field', async () => {
    await opened();
    await twoLines();
    press('saveDraft');
    expect(await screen.findByText(/^Draft saved/, {}, { timeout: 20000 })).toBeTruthy();
    await waitFor(() => expect(screen.getAllByRole('row')).toHaveLength(1));
    isFocused('barcode');

    await twoLines();
    const print = vi.spyOn(window, 'print').mockImplementation(() => undefined);
    press('saveAndPrint');
    const dialog = await screen.findByRole('dialog', { name: /Print Invoice/ }, { timeout: 20000 });
    await waitFor(() => expect(within(dialog).getByRole('button', { name: 'Print' })).toHaveProperty('disabled', false), { timeout: 20000 });
    press('printFromDialog');
    expect(print).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(focused(), { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => isFocused('barcode'));
    expect(screen.getAllByRole('row')).toHaveLength(1);
  });

  it('takes a code scanned at scanner speed past an open dialog onto the bill, and leaves a person\'s typing in the dialog\'s field', async () => {
    await opened();
    // The dialog hides the screen from the accessibility tree; the lines are still there.
    const billLines = () => screen.queryAllByRole('row', { hidden: true }).slice(1);
    const [item] = (await findProducts(search, { platform: p, client: () => client })).map(formatProduct).filter((line) => line.barcode);
    press('reprint');
    const field = await screen.findByLabelText('Invoice Number') as HTMLInputElement;
    await waitFor(() => expect(document.activeElement).toBe(field));
    // Keys as the window gets them: each at its time, typing its character unless it was stopped.
    let clock = 10_000;
    const typeKeys = (text: string, gap: number, enter: boolean) => {
      for (const key of [...text, ...(enter ? ['Enter'] : [])]) {
        clock += gap;
        const target = document.activeElement ?? document.body;
        const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
        Object.defineProperty(event, 'timeStamp', { value: clock });
        if (target.dispatchEvent(event) && key.length === 1 && target instanceof HTMLInputElement) {
          fireEvent.change(target, { target: { value: target.value + key } });
        }
      }
    };

    typeKeys(item.barcode, 4, true);
    await waitFor(() => expect(billLines()).toHaveLength(1), { timeout: 20000 });
    expect(field.value).toBe('');
    expect(screen.getByRole('dialog', { name: 'Reprint a Bill' })).toBeTruthy();

    typeKeys('MFH-1001', 150, false);
    expect(field.value).toBe('MFH-1001');
    // A quick burst without its Enter is typing too.
    typeKeys('23', 4, false);
    expect(field.value).toBe('MFH-100123');
    expect(billLines()).toHaveLength(1);
  });

  it('bills once the opening cash opens the shift, takes cash out, and by key shows the X report and closes the shift with the Z', async () => {
    render(<AppTheme><Screen services={{ platform: p, client: () => client }} controllerOptions={{ editInvoiceId: null }} /></AppTheme>);
    const opening = await screen.findByRole('region', { name: 'Open shift' }, { timeout: 20000 });
    expect(screen.queryByLabelText('Bill No')).toBeNull();
    fireEvent.change(within(opening).getByLabelText('Opening cash (₹)'), { target: { value: 'two thousand' } });
    fireEvent.click(within(opening).getByRole('button', { name: 'Open shift' }));
    expect(await within(opening).findByText('Enter the opening cash in rupees, such as 2000.')).toBeTruthy();
    fireEvent.change(within(opening).getByLabelText('Opening cash (₹)'), { target: { value: '2,000' } });
    fireEvent.click(within(opening).getByRole('button', { name: 'Open shift' }));
    await waitFor(() => isFocused('barcode'), { timeout: 20000 });

    press('cashInOut');
    const movement = await screen.findByRole('dialog', { name: 'Cash in / out' }, { timeout: 20000 });
    fireEvent.change(within(movement).getByLabelText('Amount (₹)'), { target: { value: '150' } });
    fireEvent.change(within(movement).getByLabelText('Reason'), { target: { value: 'Tea for the staff' } });
    fireEvent.click(within(movement).getByRole('button', { name: 'Record and print slip' }));
    expect(await screen.findByText('Cash out recorded', {}, { timeout: 20000 })).toBeTruthy();
    const slip = await screen.findByRole('dialog', { name: 'Print CASH OUT' }, { timeout: 20000 });
    expect(within(slip).getByTestId('shift-print').textContent).toMatch(/Cash out of the drawerAmount₹150\.00ReasonTea for the staff/);
    fireEvent.click(within(slip).getByRole('button', { name: 'Done' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => isFocused('barcode'));

    const expectedCash = (dialog: HTMLElement) => within(within(dialog).getByRole('region', { name: 'Cash drawer' })).getAllByText(/^₹/).at(-1)?.textContent;
    press('xReport');
    const x = await screen.findByRole('dialog', { name: 'X report: the shift so far' }, { timeout: 20000 });
    expect(expectedCash(x)).toBe('₹1,850.00');
    fireEvent.click(within(x).getByRole('button', { name: 'Close' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    press('zReport');
    const z = await screen.findByRole('dialog', { name: 'Z report: count the drawer and close the shift' }, { timeout: 20000 });
    fireEvent.change(within(z).getByLabelText('₹500 note'), { target: { value: '3' } });
    fireEvent.change(within(z).getByLabelText('₹200 note'), { target: { value: '1' } });
    fireEvent.change(within(z).getByLabelText('₹100 note'), { target: { value: '1' } });
    fireEvent.change(within(z).getByLabelText('Reason for the difference'), { target: { value: 'Change given short' } });
    fireEvent.click(within(z).getByRole('button', { name: 'Close shift' }));
    const made = await screen.findByRole('dialog', { name: 'Z report 1: the shift is closed' }, { timeout: 20000 });
    expect(within(within(made).getByRole('region', { name: 'Counted cash' })).getByText('₹-50.00')).toBeTruthy();
    fireEvent.click(within(made).getByRole('button', { name: 'Close' }));

    // The next bill waits for the next shift.
    expect(await screen.findByRole('region', { name: 'Open shift' }, { timeout: 20000 })).toBeTruthy();
    expect(screen.queryByLabelText('Bill No')).toBeNull();
    const db = (await openDatabase(p))!;
    expect(await db.select('SELECT opening_float, z_number FROM shifts')).toEqual([{ opening_float: 200000, z_number: 1 }]);
    expect(await db.select('SELECT kind, amount, reason FROM cash_movements')).toEqual([{ kind: 'out', amount: 15000, reason: 'Tea for the staff' }]);
    const [zReport] = await db.select('SELECT payload FROM z_reports');
    expect(JSON.parse(String(zReport.payload))).toMatchObject({ expectedCash: 185000, countedCash: 180000, difference: -5000, differenceReason: 'Change given short' });
  });
});
