// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { Platform } from '../../platform';
import { billTotals } from '../../money/billTotals';
import { cartLine } from '../../money/testCartLine';
import { localServiceForSuite } from '../../platform/testing/localService';
import type { ApiClient } from '../../session/apiClient';
import { clientFor } from '../../session/testing/serviceSession';
import { AppTheme } from '../../theme/AppTheme';
import { enterGarmentWorkspace } from '../controller/testBillingServices';
import { buildSalePayload } from '../save/salePayload';
import { saveBill } from '../save/saveBill';
import { ReturnDialog } from './ReturnDialog';

describe('the Return / Exchange dialog', { timeout: 60000 }, () => {
  const service = localServiceForSuite();
  let p: Platform;
  let client: ApiClient;
  const services = () => ({ platform: p, client: () => client });
  afterEach(cleanup);

  beforeEach(async () => {
    client = clientFor(service.baseUrl).client;
    ({ p } = await enterGarmentWorkspace(service.baseUrl, client));
  });

  it('finds a bill by the scanned number, takes back what is left of a line and saves the credit note', async () => {
    const cart = [cartLine({ name: 'Linen Shirt', rate: 899, qty: 3, taxRate: 5 })];
    const payload = buildSalePayload({
      invoiceNumber: '', customerId: null, customerName: 'Asha', customerPhone: '', customerGstin: '', invoiceType: 'B2C', cart,
      totals: billTotals(cart, 'amount', '', 'amount'), tableDiscountMode: 'amount', globalDiscount: '', globalDiscountType: 'amount',
      cashTendered: '2697', paymentModes: [], status: 'final',
    });
    const { invoiceNumber } = await saveBill({ status: 'final', payload }, services());
    render(<AppTheme><ReturnDialog open onClose={() => {}} services={services()} /></AppTheme>);

    // A scanner types the number and presses Enter.
    const field = screen.getByTestId('return-invoice-number');
    fireEvent.change(field, { target: { value: invoiceNumber } });
    fireEvent.submit(field.closest('form')!);
    await screen.findByTestId('return-line', {}, { timeout: 10000 });
    expect(within(screen.getByTestId('return-line')).getAllByRole('cell').slice(0, 4).map((cell) => cell.textContent))
      .toEqual(['Linen Shirt', '3', '0', '3']);

    fireEvent.change(screen.getByTestId('return-qty-1'), { target: { value: '4' } });
    expect(screen.getByRole('alert').textContent).toBe(`Only 3 of Linen Shirt can still be returned against invoice ${invoiceNumber}.`);
    expect((screen.getByRole('button', { name: 'Save Credit Note' }) as HTMLButtonElement).disabled).toBe(true);

    fireEvent.change(screen.getByTestId('return-qty-1'), { target: { value: '1' } });
    fireEvent.click(screen.getByLabelText('Store credit'));
    expect(screen.getByTestId('return-total').textContent).toBe('To refund: ₹ 899.00');
    fireEvent.click(screen.getByRole('button', { name: 'Save Credit Note' }));

    await waitFor(() => expect(screen.queryByText('Return / Exchange')).toBeNull(), { timeout: 10000 });
    const notes = (await client.get<{ data: Record<string, unknown>[] }>('/credit-notes', { params: { invoiceNumber } })).data.data;
    expect(notes.map((note) => [note.refundMode, note.grandTotal])).toEqual([['store_credit', 899]]);
  });
});
