import { beforeEach, describe, expect, it } from 'vitest';
import type { Platform } from '../../platform';
import { storePoolAllocation } from '../../cache/invoicePool';
import { billTotals } from '../../money/billTotals';
import type { CartLine } from '../../money/cartLine';
import { cartLine } from '../../money/testCartLine';
import { localServiceForSuite } from '../../platform/testing/localService';
import type { ApiClient } from '../../session/apiClient';
import { markOffline, probeReachability } from '../../session/reachability';
import { getOrCreateDeviceId } from '../../session/sessionStore';
import { clientFor } from '../../session/testing/serviceSession';
import { runUpload } from '../../sync/uploadRun';
import { enterGarmentWorkspace } from '../controller/testBillingServices';
import { buildSalePayload } from '../save/salePayload';
import { saveBill } from '../save/saveBill';
import { findCreditNoteCopy, recordedCreditNoteCopy } from './creditNoteCopy';
import { NOTHING_TO_RETURN } from './creditNotePayload';
import { findReturnableSale, notOnThisTerminalText } from './returnLookup';
import { saveCreditNote } from './saveCreditNote';

const SELLER_GSTIN = '27AAPFU0939F1ZV';

function finalSale(cart: CartLine[], paidBy: 'UPI' | '' = '') {
  const totals = billTotals(cart, 'amount', '', 'amount');
  return buildSalePayload({
    invoiceNumber: '', customerId: null, customerName: 'Asha', customerPhone: '9876543210', customerGstin: '', invoiceType: 'B2C',
    cart, totals, tableDiscountMode: 'amount', globalDiscount: '', globalDiscountType: 'amount',
    cashTendered: paidBy ? '' : String(totals.net),
    paymentModes: paidBy ? [{ id: 1, mode: 'UPI', amount: String(totals.net), confirmed: true } as never] : [], status: 'final',
  });
}

describe('returns against a saved bill', () => {
  const service = localServiceForSuite();
  let p: Platform;
  let client: ApiClient;
  const services = () => ({ platform: p, client: () => client });

  beforeEach(async () => {
    client = clientFor(service.baseUrl).client;
    ({ p } = await enterGarmentWorkspace(service.baseUrl, client));
  });

  async function creditNotesOf(invoiceNumber: string) {
    return (await client.get<{ data: Record<string, unknown>[] }>('/credit-notes', { params: { invoiceNumber } })).data.data;
  }

  it('credits part of a sale online, leaves the rest returnable and refuses more than is left', async () => {
    const cart = [cartLine({ id: 'a', name: 'Linen Shirt', rate: 899, qty: 3, taxRate: 5 }), cartLine({ id: 'b', name: 'Socks', rate: 99, qty: 1 })];
    const sold = await saveBill({ status: 'final', payload: finalSale(cart, 'UPI') }, services());

    const sale = await findReturnableSale(` ${sold.invoiceNumber} `, SELLER_GSTIN, services());
    expect(sale.lines.map((line) => [line.name, line.returnableQty])).toEqual([['Linen Shirt', 3], ['Socks', 1]]);
    expect(sale.refundModes).toEqual(['cash', 'upi', 'store_credit']);
    await expect(saveCreditNote(sale, [], 'cash', services())).rejects.toThrow(NOTHING_TO_RETURN);

    const saved = await saveCreditNote(sale, [{ lineNo: 1, qty: 1 }], 'upi', services());
    expect(saved.mode).toBe('online');
    expect(saved.creditNote).toMatchObject({
      invoiceNumber: sold.invoiceNumber, refundMode: 'upi', grandTotal: 899, taxAmount: 42.81, cgst: 21.41, sgst: 21.4, igst: 0,
      items: [{ lineNo: 1, name: 'Linen Shirt', qty: 1, amount: 899, taxableValue: 856.19 }],
    });
    expect(saved.creditNote.creditNoteNumber).toMatch(/^CN-/);
    expect((await creditNotesOf(sold.invoiceNumber)).map((note) => note.creditNoteNumber)).toEqual([saved.creditNote.creditNoteNumber]);

    const after = await findReturnableSale(sold.invoiceNumber, SELLER_GSTIN, services());
    expect(after.lines[0]).toMatchObject({ returnedQty: 1, returnableQty: 2 });
    await expect(saveCreditNote(after, [{ lineNo: 1, qty: 3 }], 'cash', services()))
      .rejects.toThrow(`Only 2 of Linen Shirt can still be returned against invoice ${sold.invoiceNumber}.`);
    // A screen that still shows the first answer: the service refuses.
    await expect(saveCreditNote(sale, [{ lineNo: 1, qty: 3 }], 'cash', services()))
      .rejects.toThrow(`Only 2 of Linen Shirt can still be returned against invoice ${sold.invoiceNumber}, so the return was not recorded.`);
    expect(await creditNotesOf(sold.invoiceNumber)).toHaveLength(1);

    // Printed again by its number, marked DUPLICATE, with the figures it was recorded with.
    const copy = await findCreditNoteCopy(saved.creditNote.creditNoteNumber, services());
    expect(copy).toMatchObject({
      invoiceNumber: saved.creditNote.creditNoteNumber, duplicate: true,
      creditNote: { againstInvoiceNumber: sold.invoiceNumber, interState: false },
      items: [{ name: 'Linen Shirt', qty: 1, credited: expect.objectContaining({ amount: 899, cgst: 21.41, sgst: 21.4 }) }],
    });
    expect(await findCreditNoteCopy('CN-NONE-1', services())).toBeNull();
  });

  it('counts the returns this terminal still has to upload against a bill the service holds', async () => {
    const sold = await saveBill({ status: 'final', payload: finalSale([cartLine({ name: 'Kurta', rate: 1200, qty: 2, taxRate: 12 })]) }, services());
    const deviceId = getOrCreateDeviceId();
    const range = (await client.post<{ data: Record<string, unknown> }>('/desktop/allocate-credit-note-numbers', { deviceId, count: 5 },
      { headers: { 'x-desktop-device-id': deviceId } })).data.data;
    await storePoolAllocation(range as never, p, undefined, 'credit_note');
    const sale = await findReturnableSale(sold.invoiceNumber, SELLER_GSTIN, services());
    markOffline();
    expect((await saveCreditNote(sale, [{ lineNo: 1, qty: 1 }], 'cash', services())).mode).toBe('offline');

    await probeReachability(client);
    const again = await findReturnableSale(sold.invoiceNumber, SELLER_GSTIN, services());
    expect(again.lines[0]).toMatchObject({ returnedQty: 1, returnableQty: 1 });
  });

  it('returns a bill of this terminal offline from its own record, and uploads the sale and then the return', async () => {
    const deviceId = getOrCreateDeviceId();
    for (const [path, series] of [['/desktop/allocate-numbers', 'invoice'], ['/desktop/allocate-credit-note-numbers', 'credit_note']] as const) {
      const range = (await client.post<{ data: Record<string, unknown> }>(path, { deviceId, count: 5 }, { headers: { 'x-desktop-device-id': deviceId } })).data.data;
      await storePoolAllocation(range as never, p, undefined, series);
    }
    markOffline();
    const sold = await saveBill({ status: 'final', payload: finalSale([cartLine({ name: 'Kurta', rate: 1200, qty: 2, taxRate: 12 })]) }, services());
    expect(sold.mode).toBe('offline');
    await expect(findReturnableSale('ALP-424242', SELLER_GSTIN, services())).rejects.toThrow(notOnThisTerminalText('ALP-424242'));

    const sale = await findReturnableSale(sold.invoiceNumber, SELLER_GSTIN, services());
    const saved = await saveCreditNote(sale, [{ lineNo: 1, qty: 1 }], 'cash', services());
    expect(saved).toMatchObject({ mode: 'offline', creditNote: { grandTotal: 1200, taxAmount: 128.57 } });
    expect((await findReturnableSale(sold.invoiceNumber, SELLER_GSTIN, services())).lines[0].returnableQty).toBe(1);

    // Printed again by its number with the service out of reach: from this terminal's record, marked DUPLICATE.
    const unreachable = { platform: p, client: () => clientFor('http://127.0.0.1:9/api').client };
    expect(await findCreditNoteCopy(` ${saved.creditNote.creditNoteNumber} `, unreachable)).toMatchObject({
      invoiceNumber: saved.creditNote.creditNoteNumber, duplicate: true, creditNote: { againstInvoiceNumber: sold.invoiceNumber },
      items: [{ name: 'Kurta', qty: 1, credited: expect.objectContaining({ amount: 1200, taxAmount: 128.57 }) }],
    });
    expect(await recordedCreditNoteCopy('CN-NONE-1', services())).toBeNull();

    await probeReachability(client);
    expect(await runUpload(p, () => client)).toMatchObject({ processed: 2, failed: 0, remaining: 0 });
    expect((await creditNotesOf(sold.invoiceNumber)).map((note) => [note.creditNoteNumber, note.grandTotal]))
      .toEqual([[saved.creditNote.creditNoteNumber, 1200]]);
    expect((await findReturnableSale(sold.invoiceNumber, SELLER_GSTIN, services())).lines[0]).toMatchObject({ returnedQty: 1, returnableQty: 1 });
  });
});
