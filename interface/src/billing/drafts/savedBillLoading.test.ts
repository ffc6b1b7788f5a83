import { beforeEach, describe, expect, it } from 'vitest';
import { captureWarnings } from '../../platform/testing/consoleWarnings';
import { localServiceForSuite } from '../../platform/testing/localService';
import { createTestPlatform } from '../../platform/testing/testPlatform';
import { localDraftFromPayload, resolvedDraft, draftListItemFromRow } from '../../cache/localDrafts';
import { saleDraftsPath } from '../../session/serviceEndpoints';
import { clientFor, freshSession, signInWithModule } from '../../session/testing/serviceSession';
import { billTotals } from '../../money/billTotals';
import { buildSalePayload } from '../save/salePayload';
import { isBillOnScreen, loadedBill, loadInvoiceForEditing, type SavedBill } from './savedBillLoading';
import { cartLine } from '../../money/testCartLine';

const counting = () => {
  let issued = 0;
  return () => `line-${(issued += 1)}`;
};
const amountType = { globalDiscountType: 'amount' as const };

describe('a draft parked offline comes back as it was entered', () => {
  // Saved the way an offline draft is: the payload's lines with their discount memory.
  function offlineDraft(fields: Record<string, unknown>, customerId: string | null): SavedBill {
    const cart = [cartLine({ id: 'k1', rate: 1050, qty: 2, taxRate: 5, discountValue: 10 }), cartLine({ id: '', variantId: 'var-2' })];
    const payload = buildSalePayload({
      invoiceNumber: 'DRAFT-00012345', customerId, customerName: 'Asha', customerPhone: '9876543210', customerGstin: '',
      invoiceType: 'B2C', cart, totals: billTotals(cart, 'percent', '5', 'percent'), tableDiscountMode: 'percent',
      globalDiscount: '5', globalDiscountType: 'percent', cashTendered: '', paymentModes: [], status: 'draft',
    });
    const input = localDraftFromPayload({ ...payload, ...fields }, { id: 'q-1', queueId: 'q-1', orgId: '1', moduleCode: 'POS_GARMENT' }, 0);
    const item = draftListItemFromRow({ id: 'q-1', invoice_number: input.invoiceNumber, customer_name: input.customerName,
      customer_phone: input.customerPhone, grand_total: input.grandTotal, created_at: '' });
    return resolvedDraft(item, input.loadSnapshot!) as unknown as SavedBill;
  }

  it('restores lines, discounts, number and the loaded draft; a customer without an id is shown, not selected', () => {
    const loaded = loadedBill(offlineDraft({}, null), amountType, counting());
    expect(loaded).toMatchObject({
      invoiceType: 'B2C', customerGstin: '', selectedCustomer: null, customerNameInput: 'Asha', mobileNo: '9876543210',
      invoiceNumber: 'DRAFT-00012345', tableDiscountMode: 'percent', globalDiscountType: 'percent', globalDiscount: 5,
      loadedDraft: { id: 'q-1', invoiceNumber: 'DRAFT-00012345', isOffline: true },
    });
    expect(loaded.cart.map((line) => [line.id, line.qty, line.discountValue])).toEqual([['k1', 2, 10], ['line-1', 1, 0]]);
  });

  it('selects a customer with an id and turns a draft with a GSTIN into a tax invoice', () => {
    const loaded = loadedBill(offlineDraft({ customerGstin: '27AAPFU0939F1ZV' }, 'temp-cust-1-abcde'), amountType, counting());
    expect(loaded).toMatchObject({
      invoiceType: 'B2B', customerGstin: '27AAPFU0939F1ZV', selectedCustomer: { id: 'temp-cust-1-abcde', name: 'Asha' },
    });
  });
});

describe('a bill from the billing service', () => {
  const serviceLine = {
    productId: '7', productVariantId: '41', price: '1199', quantity: 2, discountAmount: 100,
    product: { name: 'Linen Kurta', sku: '', taxRate: 12, price: 1499, hsn: '6205', brand: { name: '' },
      garmentDetails: { brand: { name: 'Fabindia' } }, category: { name: 'Kurtas' }, unit: { name: 'Pieces', shortName: '' } },
    variant: { barcode: '', mrp: 0, size: { name: 'L' }, color: {} },
    moduleData: { barcode: '8900000000041', color: 'Indigo' },
  };

  it('maps each line from its product and variant, falling back on the module data', () => {
    const [line] = loadedBill({ id: '9', invoiceNumber: 'MFH-1002', status: 'final', items: [serviceLine] }, amountType, counting()).cart;
    expect(line).toEqual({
      id: 'line-1', productId: '7', variantId: '41', barcode: '8900000000041', name: 'Linen Kurta', brand: 'Fabindia', size: 'L',
      color: 'Indigo', category: 'Kurtas', unit: 'Pieces', sku: '-', mrp: 1499, rate: 1199, qty: 2, discountValue: 100,
      taxRate: 12, hsn: '6205', moduleData: serviceLine.moduleData,
    });
  });

  it.each([
    ['a final invoice leaves no loaded draft', { id: '9', status: 'final', invoiceNumber: 'MFH-1002' }, { loadedDraft: null }],
    ['a draft is the loaded draft', { id: '9', status: 'draft', invoiceNumber: 'MFH-998' },
      { loadedDraft: { id: '9', invoiceNumber: 'MFH-998', isOffline: false } }],
    ['a customer GSTIN makes a B2C draft a tax invoice', { invoiceType: 'B2C', customer: { id: '3', name: 'Kiran', gstin: '27AAPFU0939F1ZV' } },
      { invoiceType: 'B2B', customerGstin: '27AAPFU0939F1ZV', selectedCustomer: { id: '3' }, customerNameInput: 'Kiran', mobileNo: '' }],
    ['no customer clears the customer fields', { customer: null, invoiceType: 'b2c' },
      { invoiceType: 'B2C', selectedCustomer: null, customerNameInput: '', mobileNo: '' }],
    ['no extra discount keeps the type on screen', { globalDiscountAmt: 0, globalDiscountType: 'amount', globalDiscountValue: 7 },
      { globalDiscount: 0, globalDiscountType: 'percent' }],
    ['an extra discount brings its type and value back', { globalDiscountAmt: 90, globalDiscountType: 'amount', globalDiscountValue: 90 },
      { globalDiscount: 90, globalDiscountType: 'amount' }],
    ['no lines give an empty cart', { items: null }, { cart: [] }],
  ])('%s', (_case, bill, expected) => {
    expect(loadedBill(bill as SavedBill, { globalDiscountType: 'percent' }, counting())).toMatchObject(expected);
  });
});

describe('a deleted draft is the bill on screen', () => {
  const loaded = { id: 'q-1', invoiceNumber: 'DRAFT-00012345', isOffline: true };
  it.each([
    [{ id: 'q-1', invoiceNumber: 'X' }, loaded, 'INV-1', true],
    [{ id: 'q-2', invoiceNumber: 'DRAFT-00012345' }, loaded, 'INV-1', true],
    [{ id: 'q-2', invoiceNumber: 'MFH-998' }, null, 'MFH-998', true],
    [{ id: 'q-2', invoiceNumber: 'MFH-997' }, loaded, 'MFH-998', false],
    [{ id: '', invoiceNumber: '' }, { id: '', invoiceNumber: '', isOffline: false }, '', false],
    [null, loaded, 'INV-1', false],
  ])('%j with %j on screen under %j: %s', (deleted, loadedDraft, invoiceNumber, onScreen) => {
    expect(isBillOnScreen(deleted, loadedDraft, invoiceNumber)).toBe(onScreen);
  });
});

describe('the demo drafts on the local billing service', { timeout: 30000 }, () => {
  const service = localServiceForSuite();

  beforeEach(async () => {
    await freshSession();
  });

  async function serviceDraft(moduleCode: string, invoiceNumber: string): Promise<SavedBill> {
    await signInWithModule(service.baseUrl, moduleCode);
    const { client } = clientFor(service.baseUrl);
    const drafts = (await client.get<{ data: SavedBill[] }>(saleDraftsPath(moduleCode))).data.data;
    const draft = drafts.find((candidate) => candidate.invoiceNumber === invoiceNumber);
    if (!draft) throw new Error(`${invoiceNumber} is not among the drafts of ${moduleCode}`);
    return draft;
  }

  it.each([
    ['POS_GARMENT', 'MFH-998', 2, 'B2C', true],
    ['POS_PHARMA', 'SJM-999', 2, 'B2C', false],
    ['POS_ALL_IN_ONE', 'ABS-999', 3, 'B2B', true],
  ])('%s draft %s comes back with its lines and customer', async (moduleCode, invoiceNumber, lineCount, invoiceType, hasCustomer) => {
    const draft = await serviceDraft(moduleCode, invoiceNumber);
    const loaded = loadedBill(draft, amountType, counting());
    expect(loaded).toMatchObject({ invoiceNumber, invoiceType, tableDiscountMode: 'amount', globalDiscount: 0,
      loadedDraft: { id: String(draft.id), invoiceNumber, isOffline: false } });
    expect(loaded.cart).toHaveLength(lineCount);
    // The seed bills line n with quantity n, and every line names a real product.
    expect(loaded.cart.map((line) => line.qty)).toEqual(Array.from({ length: lineCount }, (_, at) => at + 1));
    for (const line of loaded.cart) {
      expect(line.name).not.toBe('Unknown Item');
      expect(line.rate).toBeGreaterThan(0);
      expect(line.variantId).not.toBe('');
    }
    expect(loaded.selectedCustomer !== null).toBe(hasCustomer);
    if (hasCustomer) expect(loaded.customerNameInput).toBe(draft.customer?.name);
    if (invoiceType === 'B2B') expect(loaded.customerGstin).toHaveLength(15);
  });

  it('opens an invoice for editing, and leaves the bill empty when the service has no such invoice', async () => {
    const draft = await serviceDraft('POS_GARMENT', 'MFH-998');
    const { client } = clientFor(service.baseUrl);
    const services = { platform: createTestPlatform(), client: () => client };
    expect(await loadInvoiceForEditing(String(draft.id), services)).toMatchObject({ invoiceNumber: 'MFH-998' });

    const warnings = captureWarnings();
    expect(await loadInvoiceForEditing('999999', services)).toBeNull();
    expect(warnings.map((warning) => warning[0])).toEqual(['Failed to load invoice for editing']);
  });
});
