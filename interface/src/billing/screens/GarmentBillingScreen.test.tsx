// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { groupedAmountText } from '../../money/amountText';
import { AppTheme } from '../../theme/AppTheme';
import { findProducts } from '../controller/billingSearches';
import type { CartLine } from '../../money/cartLine';
import { GARMENT_COLUMN_CHOICE_KEY } from './garmentColumns';
import { billingDateOf } from '../controller/billState';
import { GarmentBillingScreen } from './GarmentBillingScreen';
import { formatProduct } from '../controller/productLine';
import { garmentTerminalForSuite } from '../controller/testBillingServices';
import { shiftOpenHere } from '../../shift/testShift';

const headers = () => screen.getAllByRole('columnheader').map((cell) => cell.textContent);
const net = () => screen.getByText(/^NET: ₹/).textContent;

describe('the garment billing screen', { timeout: 60000 }, () => {
  const terminal = garmentTerminalForSuite();
  beforeEach(() => localStorage.clear());
  afterEach(cleanup);

  async function opened() {
    await shiftOpenHere(terminal.services().platform);
    render(<AppTheme><GarmentBillingScreen services={terminal.services()} controllerOptions={{ editInvoiceId: null }} /></AppTheme>);
    await waitFor(() => expect((screen.getByLabelText('Bill No') as HTMLInputElement).value).not.toMatch(/^INV-\d{6}$/));
  }

  async function demoLine(): Promise<CartLine> {
    const found = await findProducts('shirt', terminal.services());
    return formatProduct(found.find((product) => formatProduct(product).mrp > formatProduct(product).rate) ?? found[0]);
  }

  it('puts an item found by name on the bill, with its richer suggestion, and totals it in the summary', async () => {
    const line = await demoLine();
    await opened();
    expect(headers()).toEqual(['Sno.', 'Barcode', 'Item', 'Brand', 'Size', 'Color', 'QTY', 'MRP', 'Rate', 'Disc Amt', 'Net.Amt', 'Act']);
    fireEvent.change(screen.getByPlaceholderText('Search by item name...'), { target: { value: line.name } });
    const suggestion = await screen.findByText(`Brand: ${line.brand} | Size: ${line.size} | Color: ${line.color} | Barcode: ${line.barcode}`,
      {}, { timeout: 10000 });
    const option = suggestion.closest('li')!;
    expect(within(option).getByText(`₹${line.rate}`)).toBeTruthy();
    expect(line.mrp).toBeGreaterThan(line.rate);
    expect(getComputedStyle(within(option).getByText(`₹${line.mrp}`)).textDecoration).toBe('line-through');
    fireEvent.click(option);

    await waitFor(() => expect(screen.getAllByRole('row')).toHaveLength(2));
    expect((screen.getByPlaceholderText('Search by item name...') as HTMLInputElement).value).toBe('');
    expect(net()).toBe(`NET: ₹ ${groupedAmountText(line.rate)}`);
    expect(screen.getByText('TOTAL MRP').nextSibling?.textContent).toBe(`₹ ${groupedAmountText(line.mrp)}`);

    // A changed quantity doubles the line and the net.
    fireEvent.change(screen.getByLabelText('QTY of line 1'), { target: { value: '2' } });
    expect(net()).toBe(`NET: ₹ ${groupedAmountText(2 * line.rate)}`);
    fireEvent.click(screen.getByLabelText('Remove line 1'));
    expect(net()).toBe('NET: ₹ 0.00');
  });

  it('scans a barcode onto the bill, saves it as final and starts the next bill', async () => {
    const line = await demoLine();
    await opened();
    // The bill is dated today, the day of supply; no other date can be typed.
    const date = screen.getByLabelText('Date') as HTMLInputElement;
    expect(date.readOnly).toBe(true);
    expect(date.value).toBe(billingDateOf(terminal.p.now()));
    const barcodeField = screen.getByLabelText('#BarCode');
    for (let scan = 0; scan < 2; scan += 1) {
      fireEvent.change(barcodeField, { target: { value: line.barcode } });
      fireEvent.keyDown(barcodeField, { key: 'Enter' });
      // The field is free for the next scan at Enter; the item follows once it is looked up.
      expect((barcodeField as HTMLInputElement).value).toBe('');
    }
    await waitFor(() => expect((screen.getByLabelText('QTY of line 1') as HTMLInputElement).value).toBe('2'), { timeout: 10000 });
    expect(screen.getAllByRole('row')).toHaveLength(2);
    expect(net()).toBe(`NET: ₹ ${groupedAmountText(2 * line.rate)}`);

    const shown = (screen.getByLabelText('Bill No') as HTMLInputElement).value;
    fireEvent.click(screen.getByRole('button', { name: 'SAVE & PRINT' }));
    expect(await screen.findByText('Invoice saved successfully.', {}, { timeout: 10000 })).toBeTruthy();
    expect(terminal.calls.filter((call) => call.method === 'POST' && call.url === '/sales')).toHaveLength(1);
    const printDialog = await screen.findByRole('dialog', { name: /Print Invoice/ });
    await waitFor(() => expect(within(printDialog).getAllByText(new RegExp(shown)).length).toBeGreaterThan(0), { timeout: 10000 });
    fireEvent.click(within(printDialog).getByRole('button', { name: 'Done' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(screen.getAllByRole('row')).toHaveLength(1);
    expect(net()).toBe('NET: ₹ 0.00');
    await waitFor(() => expect((screen.getByLabelText('Bill No') as HTMLInputElement).value).not.toMatch(/^INV-\d{6}$|^$/));
    expect((screen.getByLabelText('Bill No') as HTMLInputElement).value).not.toBe(shown);
  });

  it.each([
    ['a scanned barcode that nothing matches', (field: HTMLElement) => fireEvent.keyDown(field, { key: 'Enter' })],
    ['"Add New"', () => fireEvent.click(screen.getByRole('button', { name: 'Add New' }))],
  ])('opens quick-add with %s and frees the barcode field', async (_case, open) => {
    await opened();
    const barcodeField = screen.getByLabelText('#BarCode') as HTMLInputElement;
    fireEvent.change(barcodeField, { target: { value: '0000000000000' } });
    open(barcodeField);
    expect(await screen.findByText('Instant Add Items to Stock', {}, { timeout: 10000 })).toBeTruthy();
    expect(within(screen.getByRole('dialog')).getByDisplayValue('0000000000000')).toBeTruthy();
    expect(barcodeField.value).toBe('');
  });

  it('shows the stored column choice and stores every change for all workspaces', async () => {
    localStorage.setItem(GARMENT_COLUMN_CHOICE_KEY, JSON.stringify(['brand', 'size', 'color', 'unknown']));
    await opened();
    expect(headers()).toEqual(['Sno.', 'Barcode', 'Item', 'Brand', 'Size', 'Color', 'QTY', 'Net.Amt', 'Act']);
    fireEvent.click(screen.getByLabelText('Billing Columns'));
    const menu = await screen.findByRole('menu');
    expect((within(menu).getByLabelText('Barcode') as HTMLInputElement).disabled).toBe(true);
    act(() => fireEvent.click(within(menu).getByLabelText('Size')));
    act(() => fireEvent.click(within(menu).getByLabelText('Color')));
    act(() => fireEvent.click(within(menu).getByLabelText('Rate')));
    fireEvent.keyDown(menu, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('menu')).toBeNull());
    expect(headers()).toEqual(['Sno.', 'Barcode', 'Item', 'Brand', 'QTY', 'Rate', 'Net.Amt', 'Act']);
    expect(JSON.parse(localStorage.getItem(GARMENT_COLUMN_CHOICE_KEY)!)).toEqual(['barcode', 'name', 'brand', 'qty', 'rate', 'netTotal']);
  });
});
