// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { AppTheme } from '../../theme/AppTheme';
import { BillSummaryPanel } from './BillSummaryPanel';
import { cartLine } from '../../money/testCartLine';
import { garmentTerminalForSuite } from '../controller/testBillingServices';
import { useBillingController, type BillingController } from '../controller/useBillingController';
import { GSTIN_BAD_CHECK } from '../../money/gstin';

const valueOf = (label: string) => screen.getByText(label).nextSibling?.textContent;
const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;

describe('the bill summary panel fed by a billing controller', { timeout: 60000 }, () => {
  const terminal = garmentTerminalForSuite();
  afterEach(cleanup);

  let controller: BillingController;
  function Panel({ editInvoiceId }: { editInvoiceId: string | null }) {
    controller = useBillingController(terminal.services(), { editInvoiceId });
    return <BillSummaryPanel {...controller} />;
  }

  async function shown(editInvoiceId: string | null = null) {
    render(<AppTheme><Panel editInvoiceId={editInvoiceId} /></AppTheme>);
    if (!editInvoiceId) await waitFor(() => expect(controller.invoiceNumber).not.toMatch(/^INV-\d{6}$/));
  }

  function choose(selectLabel: string, option: string) {
    fireEvent.mouseDown(screen.getByRole('combobox', { name: selectLabel }));
    fireEvent.click(within(screen.getByRole('listbox')).getByText(option));
  }

  it('totals the bill, takes the extra discount and treats an emptied field as 0', async () => {
    await shown();
    expect(valueOf('TOTAL DISCOUNT')).toBe('- ₹ 0.00');
    act(() => controller.setCart([
      cartLine({ id: 'a', variantId: 'a', mrp: 1299, rate: 999, qty: 2, taxRate: 5 }),
      cartLine({ id: 'b', variantId: 'b', mrp: 500, rate: 500, discountValue: 50 }),
    ]));
    expect(valueOf('TOTAL MRP')).toBe('₹ 3,098.00');
    expect(valueOf('GROSS VALUE')).toBe('₹ 2,498.00');
    expect(valueOf('TOTAL DISCOUNT')).toBe('- ₹ 50.00');
    expect(valueOf('INCLUDED GST')).toBe(`₹ ${((1998 * 5) / 105).toFixed(2)}`);
    expect(screen.getByText(/^NET: ₹/).textContent).toBe('NET: ₹ 2,448.00');

    fireEvent.change(field('Extra Discount'), { target: { value: '10' } });
    choose('Extra discount type', '%');
    expect(valueOf('TOTAL DISCOUNT')).toBe(`- ₹ ${(50 + 244.8).toFixed(2)}`);
    expect(screen.getByText(/^NET: ₹/).textContent).toBe('NET: ₹ 2,203.20');

    fireEvent.change(field('Extra Discount'), { target: { value: '' } });
    expect(screen.getByText(/^NET: ₹/).textContent).toBe('NET: ₹ 2,448.00');
  });

  it('keeps the GSTIN in upper case without spaces, at most 15 characters, checks it as typed and empties it on going back to retail', async () => {
    await shown();
    expect(screen.queryByLabelText('Customer GSTIN (15 Digits)')).toBeNull();
    choose('Invoice type', 'Tax Invoice (B2B)');
    fireEvent.change(field('Customer GSTIN (15 Digits)'), { target: { value: '27aakfm4821j1z5x' } });
    expect(controller.customerGstin).toBe('27AAKFM4821J1Z5');
    expect(field('Customer GSTIN (15 Digits)').value).toBe('27AAKFM4821J1Z5');
    expect(field('Customer GSTIN (15 Digits)').getAttribute('aria-invalid')).toBe('true');
    expect(screen.getByText(GSTIN_BAD_CHECK)).toBeTruthy();

    fireEvent.change(field('Customer GSTIN (15 Digits)'), { target: { value: ' 27 aapfu 0939f1zv' } });
    expect(controller.customerGstin).toBe('27AAPFU0939F1ZV');
    expect(field('Customer GSTIN (15 Digits)').getAttribute('aria-invalid')).toBe('false');
    expect(screen.getByText('State: Maharashtra (27)')).toBeTruthy();

    choose('Invoice type', 'Retail Invoice (B2C)');
    await waitFor(() => expect(screen.queryByLabelText('Customer GSTIN (15 Digits)')).toBeNull());
    expect(controller).toMatchObject({ invoiceType: 'B2C', customerGstin: '' });
    choose('Invoice type', 'Tax Invoice (B2B)');
    expect(field('Customer GSTIN (15 Digits)').value).toBe('');
  });

  it('lets the cash follow the net until a payment mode is added, then shows the balance', async () => {
    await shown();
    act(() => controller.setCart([cartLine({ rate: 1000, mrp: 1000 })]));
    expect(field('Amount').value).toBe('1000.00');

    fireEvent.click(screen.getByRole('button', { name: '+ Payment Mode' }));
    const [cash, modeAmount] = screen.getAllByLabelText('Amount') as HTMLInputElement[];
    fireEvent.change(modeAmount, { target: { value: '300' } });
    expect(cash.value).toBe('1000.00');
    expect(field('Cash Return').value).toBe('300.00');
    fireEvent.change(cash, { target: { value: '500' } });
    expect(field('Credit Amount').value).toBe('200.00');
    expect(field('Cash Return').value).toBe('0.00');

    choose('Payment Mode', 'UPI');
    expect(controller.paymentModes).toMatchObject([{ mode: 'UPI', amount: '300' }]);
    fireEvent.click(screen.getByRole('button', { name: 'Remove' }));
    expect(controller.paymentModes).toEqual([]);
    // All in cash again: the cash follows the net once more.
    expect(field('Amount').value).toBe('1000.00');
    expect(field('Credit Amount').value).toBe('0.00');
  });

  it('offers only "SAVE & PRINT" when editing, and names the save that runs', async () => {
    await shown();
    expect(screen.getByRole('button', { name: 'SAVE AS DRAFT' })).toBeTruthy();
    act(() => controller.setCart([cartLine()]));
    fireEvent.click(screen.getByRole('button', { name: 'SAVE AS DRAFT' }));
    expect((screen.getByRole('button', { name: 'SAVING DRAFT...' }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('button', { name: 'SAVE & PRINT' }) as HTMLButtonElement).disabled).toBe(true);
    await waitFor(() => expect(screen.getByRole('button', { name: 'SAVE AS DRAFT' })).toHaveProperty('disabled', false), { timeout: 10000 });
    cleanup();

    await shown('no-such-invoice');
    expect(screen.getByRole('button', { name: 'SAVE & PRINT' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'SAVE AS DRAFT' })).toBeNull();
  });
});
