import { describe, expect, it } from 'vitest';
import { billingContext, editInvoiceIdOf, navigatorFor } from '../../session/billingContext';
import { initialBillState, resetBill, selectCustomer, shownBillState } from './billState';
import type { CustomerRecord } from '../save/salePayload';
import { cartLine } from '../../money/testCartLine';

// 2026-01-05T18:30:00.123Z: still the 5th in UTC, already the 6th in India.
const NOW = 1767637800123;

describe('bill state', () => {
  it.each([
    ['00:30 in India, 19:00 UTC the day before', Date.UTC(2026, 0, 4, 19, 0), '2026-01-05'],
    ['05:29 in India', Date.UTC(2026, 0, 4, 23, 59), '2026-01-05'],
    ['23:59 in India', Date.UTC(2026, 0, 5, 18, 29), '2026-01-05'],
    ['midnight in India', Date.UTC(2026, 0, 5, 18, 30), '2026-01-06'],
  ])('dates a bill started at %s by the day in India', (_case, now, date) => {
    expect(initialBillState(now).billingDate).toBe(date);
  });

  it('starts a bill with a placeholder number from the clock and today in India', () => {
    const state = initialBillState(NOW);
    expect(state).toMatchObject({ invoiceNumber: 'INV-800123', billingDate: '2026-01-06', invoiceType: 'B2C', cart: [],
      tableDiscountMode: 'amount', globalDiscount: 0, globalDiscountType: 'amount', cashTendered: '', saveLoading: null,
      toast: { open: false, message: '', severity: 'success' } });
  });

  it('a new bill clears the bill but leaves the date, the typing in the barcode and search fields, the print dialog, quick-add and the notification', () => {
    const busy = {
      ...initialBillState(NOW), cart: [cartLine()], barcode: '89', itemSearchInput: 'shi', customerNameInput: 'Asha',
      selectedCustomer: { id: '5' }, mobileNo: '98', invoiceType: 'B2B' as const, customerGstin: '27AAPFU0939F1ZV',
      invoiceNumber: 'MFH-1001', invoiceNumberIsPlaceholder: false, billingDate: '2026-01-02', tableDiscountMode: 'percent' as const, globalDiscount: '5',
      globalDiscountType: 'percent' as const, cashTendered: '100', paymentModes: [{ id: 1, mode: 'UPI' as const, amount: '5' }],
      loadedDraft: { id: 'd1', invoiceNumber: 'MFH-998', isOffline: false }, isQuickAddOpen: true, unknownBarcode: '111',
      draftRefreshTrigger: 4, printModalOpen: true, printData: { invoiceNumber: 'MFH-1000' },
      toast: { open: true, message: 'Invoice saved successfully.', severity: 'success' as const },
    };
    const fresh = resetBill(busy, NOW + 1);
    expect(fresh).toEqual({
      ...initialBillState(NOW + 1),
      barcode: '89', itemSearchInput: 'shi',
      billingDate: '2026-01-02', isQuickAddOpen: true, unknownBarcode: '111', draftRefreshTrigger: 4, printModalOpen: true,
      printData: { invoiceNumber: 'MFH-1000' }, toast: busy.toast,
    });
    expect(fresh.invoiceNumberIsPlaceholder).toBe(true);
    expect(shownBillState(fresh)).not.toHaveProperty('loadedDraft');
    expect(shownBillState(fresh)).not.toHaveProperty('invoiceNumberIsPlaceholder');
  });

  it.each([
    ['a business customer', { id: '1', name: 'Kiran Traders', phone: '9820000001', customerType: 'business' }, 'B2B', ''],
    ['a customer with a GSTIN', { id: '2', name: 'Asha', gstin: '27AAPFU0939F1ZV', customerType: 'retail' }, 'B2B', '27AAPFU0939F1ZV'],
    ['a retail customer without a phone', { id: '3', name: 'Ravi', customerType: 'retail' }, 'B2C', ''],
  ])('choosing %s sets the invoice type from the customer', (_case, customer: CustomerRecord, invoiceType, customerGstin) => {
    const before = { ...initialBillState(NOW), invoiceType: 'B2B' as const, customerGstin: 'OLD' };
    expect(selectCustomer(before, customer)).toMatchObject({
      selectedCustomer: customer, customerNameInput: customer.name, mobileNo: customer.phone ?? '', invoiceType, customerGstin,
    });
  });

  it.each([['free text', 'Walk-in'], ['nothing', null]])('committing %s clears the customer but keeps the typed name', (_case, choice) => {
    const chosen = selectCustomer({ ...initialBillState(NOW), customerNameInput: 'Kiran' },
      { id: '2', name: 'Kiran', phone: '9820000001', gstin: '27AAPFU0939F1ZV' });
    expect(selectCustomer({ ...chosen, customerNameInput: 'Kiran T' }, choice)).toMatchObject({
      selectedCustomer: null, customerNameInput: 'Kiran T', mobileNo: '', customerGstin: '', invoiceType: 'B2C',
    });
  });
});

describe('billing context', () => {
  it.each([
    ['POS_GARMENT', true, false, '/business/garments/reports/sales'],
    ['pos_garment', true, false, '/business/garments/reports/sales'],
    ['POS_PHARMA', false, true, '/business/universal/pharma/reports/sales'],
    ['', false, true, '/business/universal/all-in-one/reports/sales'],
    ['POS_BAKERY', false, false, '/business/universal/bakery/reports/sales'],
  ])('%j', (moduleCode, isGarmentContext, isUniversalContext, salesReportRoute) => {
    expect(billingContext(moduleCode)).toEqual({ isGarmentContext, isUniversalContext, salesReportRoute });
  });

  it('reads the invoice to edit from the address and never leaves for a business path', () => {
    expect(editInvoiceIdOf('?edit=42&x=1')).toBe('42');
    expect(editInvoiceIdOf('?edit=')).toBeNull();
    const visited: string[] = [];
    const navigate = navigatorFor((target) => visited.push(target));
    navigate('/business/garments/reports/sales');
    navigate('/billing');
    expect(visited).toEqual(['/billing']);
  });
});
