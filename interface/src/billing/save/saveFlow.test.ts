import { describe, expect, it } from 'vitest';
import { markOffline } from '../../session/reachability';
import { findProducts } from '../controller/billingSearches';
import { initialBillState, type BillState } from '../controller/billState';
import { billTotals } from '../../money/billTotals';
import { formatProduct } from '../controller/productLine';
import { GSTIN_BAD_CHECK, GSTIN_BAD_STATE } from '../../money/gstin';
import { CART_IS_EMPTY, GSTIN_REQUIRED, runSaveFlow, saveRefusal, UPI_PENDING, withMatchedCustomer, type BillAtSave } from './saveFlow';
import { confirmPaymentMode, updatePaymentMode } from '../controller/cartEdits';
import type { PaymentMode } from '../../money/cartLine';
import { tenderBalance } from '../../money/tender';
import { garmentTerminalForSuite } from '../controller/testBillingServices';
import { cartLine } from '../../money/testCartLine';

function atSave(state: BillState): BillAtSave {
  const totals = billTotals(state.cart, state.tableDiscountMode, state.globalDiscount, state.globalDiscountType);
  return { ...state, totals, ...tenderBalance(totals.net, state.cashTendered, state.paymentModes) };
}

describe('before a save', () => {
  const bill = { cart: [cartLine()], invoiceType: 'B2B' as const, customerGstin: '27AAPFU0939F1ZV' };
  it.each([
    ['an empty cart', { ...bill, cart: [] }, CART_IS_EMPTY],
    ['a tax invoice with a 14-character GSTIN', { ...bill, customerGstin: '27AAPFU0939F1Z' }, GSTIN_REQUIRED],
    ['a tax invoice with a blank GSTIN', { ...bill, customerGstin: '   ' }, GSTIN_REQUIRED],
    ['a tax invoice with 15 characters around blanks', { ...bill, customerGstin: ' 27AAPFU0939F1ZV ' }, null],
    ['a tax invoice with a wrong check character', { ...bill, customerGstin: '27AAPFU0939F1ZA' }, GSTIN_BAD_CHECK],
    ['a tax invoice with a state code no state has', { ...bill, customerGstin: '45AAPFU0939F1ZV' }, GSTIN_BAD_STATE],
    ['a retail invoice without a GSTIN', { ...bill, invoiceType: 'B2C' as const, customerGstin: '' }, null],
  ])('%s', (_case, fields, refusal) => {
    expect(saveRefusal(fields)).toBe(refusal);
  });

  it('a UPI payment waits for the cashier\'s confirmation before a final save, not before a draft', () => {
    const upi = (fields: Partial<PaymentMode>): PaymentMode => ({ id: 1, mode: 'UPI', amount: '500', ...fields });
    expect(saveRefusal({ ...bill, paymentModes: [upi({})] })).toBe(UPI_PENDING);
    expect(saveRefusal({ ...bill, paymentModes: [upi({})] }, 'draft')).toBeNull();
    expect(saveRefusal({ ...bill, paymentModes: [upi({ confirmed: true })] })).toBeNull();
    expect(saveRefusal({ ...bill, paymentModes: [upi({ amount: '' }), upi({ mode: 'Card' })] })).toBeNull();
    // A confirmed payment changed afterwards is pending again.
    const changed = updatePaymentMode(confirmPaymentMode([upi({})], 1), 1, 'amount', '600');
    expect(saveRefusal({ ...bill, paymentModes: changed })).toBe(UPI_PENDING);
  });

  it('the matched customer replaces the chosen one with the same id, and its name the typed one', () => {
    const state = { ...initialBillState(0), selectedCustomer: { id: '5', name: 'Asha' }, customerNameInput: ' Asha K ' };
    expect(withMatchedCustomer(state, { id: '5', name: 'Asha K', phone: '98' })).toMatchObject({
      selectedCustomer: { id: '5', name: 'Asha K', phone: '98' }, customerNameInput: ' Asha K ',
    });
    expect(withMatchedCustomer(state, { id: '6', name: 'Ravi' })).toMatchObject({ selectedCustomer: { id: '5' }, customerNameInput: 'Ravi' });
    expect(withMatchedCustomer(state, null)).toBe(state);
  });
});

describe('saving the bill on screen', { timeout: 30000 }, () => {
  const terminal = garmentTerminalForSuite();
  const services = () => terminal.services();

  async function billOf(fields: Partial<BillState>): Promise<BillState> {
    const [product] = await findProducts('a', services());
    return { ...initialBillState(terminal.p.now()), cart: [{ ...formatProduct(product), id: 'l1', qty: 2 }], invoiceNumber: '', ...fields };
  }

  it('a final sale reaches the service and gives the printable bill under the saved number', async () => {
    const bill = await billOf({ customerNameInput: '', mobileNo: '', cashTendered: '5000' });
    const outcome = await runSaveFlow(atSave(bill), 'final', false, services());
    expect(outcome).toMatchObject({ saved: true, message: 'Invoice saved successfully.', severity: 'success', matchedCustomer: null });
    const printed = outcome.printData!;
    expect(printed.invoiceNumber).toMatch(/\S/);
    expect(printed).toMatchObject({ invoiceType: 'B2C', customerName: 'Walk-in Customer', customerPhone: 'N/A', date: '1/1/2026',
      items: bill.cart, totals: atSave(bill).totals, tender: { cashTendered: '5000' }, tableDiscountMode: 'amount' });
    // The reserved number went to the service with the sale, and came back as the saved one.
    const posted = terminal.calls.filter((call) => call.method === 'POST' && call.url === '/sales');
    expect(posted).toHaveLength(1);
    expect(posted[0].body).toMatchObject({ invoiceNumber: printed.invoiceNumber, status: 'final', customerId: null });
  });

  it('a draft parked offline says so; a final sale without a pool is refused in the words of the pool', async () => {
    const bill = await billOf({ customerNameInput: 'Asha Offline', mobileNo: '9000000001' });
    markOffline();
    expect(await runSaveFlow(atSave(bill), 'draft', false, services())).toMatchObject({
      saved: true, message: 'Draft saved offline. It will sync when you reconnect.', printData: null,
      matchedCustomer: { name: 'Asha Offline', phone: '9000000001' },
    });
    expect(await runSaveFlow(atSave(bill), 'final', false, services())).toMatchObject({
      saved: false, severity: 'error', message: 'No invoice numbers allocated. Sync online before final offline billing.',
    });
  });

  it('a final retail sale whose customer can be neither found nor made is refused before anything is saved', async () => {
    const bill = await billOf({ customerNameInput: 'Asha', mobileNo: '' });
    markOffline();
    terminal.p = { ...terminal.p, hasHost: false, sql: null };
    expect(await runSaveFlow(atSave(bill), 'final', false, services())).toMatchObject({
      saved: false, message: 'Customer details could not be saved. Select a customer from the list or enter a valid phone number.',
    });
  });
});
