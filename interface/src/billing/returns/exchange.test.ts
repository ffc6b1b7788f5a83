import { describe, expect, it } from 'vitest';
import { storePoolAllocation } from '../../cache/invoicePool';
import { billTotals } from '../../money/billTotals';
import type { CartLine } from '../../money/cartLine';
import { cartLine } from '../../money/testCartLine';
import { markOffline, probeReachability } from '../../session/reachability';
import { saleByNumberPath } from '../../session/serviceEndpoints';
import { getOrCreateDeviceId } from '../../session/sessionStore';
import { runUpload } from '../../sync/uploadRun';
import { initialBillState } from '../controller/billState';
import { garmentTerminalForSuite } from '../controller/testBillingServices';
import { saveBill } from '../save/saveBill';
import { cashSalePayload } from '../save/testSalePayload';
import type { BillAtSave } from '../save/saveFlow';
import { amountDue, pendingExchange } from './exchange';
import { invoiceNotSavedText, nothingSavedText, runExchangeSave } from './exchangeSave';
import { findReturnableSale } from './returnLookup';
import { tenderBalance } from '../../money/tender';

const SELLER_GSTIN = '27AAPFU0939F1ZV';

describe('an exchange: a credit note for the goods taken back and an invoice for the new ones', { timeout: 30000 }, () => {
  const terminal = garmentTerminalForSuite();
  const services = () => terminal.services();
  const client = () => terminal.client;

  async function sold(cart: CartLine[]): Promise<string> {
    return (await saveBill({ status: 'final', payload: cashSalePayload(cart) }, services())).invoiceNumber;
  }

  /** The new bill as it stands at SAVE, its cash what the credit leaves to pay. */
  function newBill(cart: CartLine[], exchange: ReturnType<typeof pendingExchange>, invoiceNumber = ''): BillAtSave {
    const totals = billTotals(cart, 'amount', '', 'amount');
    const due = amountDue(exchange, totals.net);
    const cashTendered = due > 0 ? due.toFixed(2) : '';
    return { ...initialBillState(0), cart, invoiceNumber, exchange, cashTendered, totals, ...tenderBalance(due, cashTendered, []) };
  }

  async function creditNotesOf(invoiceNumber: string) {
    return (await client().get<{ data: Record<string, unknown>[] }>('/credit-notes', { params: { invoiceNumber } })).data.data;
  }
  async function serviceSale(invoiceNumber: string) {
    return (await client().get<{ data: Record<string, unknown> }>(saleByNumberPath('POS_GARMENT', invoiceNumber))).data.data;
  }

  it('saves both online, each naming the other, and prints both with the difference to pay', async () => {
    const original = await sold([cartLine({ id: 'a', name: 'Linen Shirt', rate: 899, qty: 2, taxRate: 5 })]);
    const sale = await findReturnableSale(original, SELLER_GSTIN, services());
    const exchange = pendingExchange(sale, [{ lineNo: 1, qty: 1 }], 'cash');
    expect(exchange.credit).toBe(899);

    const outcome = await runExchangeSave(newBill([cartLine({ id: 'k', name: 'Kurta', rate: 1249.5, qty: 1, taxRate: 12 })], exchange), exchange, false, services());
    expect(outcome).toMatchObject({ saved: true, severity: 'success', exchange: null });
    const invoiceNumber = outcome.invoiceNumber;
    const [note] = await creditNotesOf(original);
    expect(note).toMatchObject({ exchangeInvoiceNumber: invoiceNumber, adjustedAmount: 899, refundAmount: 0, grandTotal: 899 });
    expect(outcome.message).toBe(`Exchange saved: credit note ${String(note.creditNoteNumber)} and invoice ${invoiceNumber}.`);
    const invoice = await serviceSale(invoiceNumber);
    expect(invoice).toMatchObject({ exchangeCreditNoteNumber: note.creditNoteNumber });
    expect((invoice.tender as { modes: unknown[] }).modes).toEqual([expect.objectContaining({ mode: 'Credit Note', amount: '899.00', creditNoteNumber: note.creditNoteNumber })]);

    expect(outcome.printData).toMatchObject({
      invoiceNumber,
      tender: { cashTendered: '350.50', paymentModes: [{ mode: 'Credit Note', amount: '899.00', creditNoteNumber: note.creditNoteNumber }] },
      exchange: {
        difference: { invoiceTotal: 1249.5, credit: 899, adjusted: 899, toPay: 350.5, toRefund: 0 },
        creditNote: { invoiceNumber: note.creditNoteNumber, creditNote: { againstInvoiceNumber: original }, notes: `Adjusted against Invoice No. ${invoiceNumber}: 899.00` },
      },
    });
  });

  it('refunds what the new goods leave of the credit by the mode picked', async () => {
    const original = await sold([cartLine({ name: 'Blazer', rate: 2999, qty: 1, taxRate: 12 })]);
    const exchange = pendingExchange(await findReturnableSale(original, SELLER_GSTIN, services()), [{ lineNo: 1, qty: 1 }], 'store_credit');
    const outcome = await runExchangeSave(newBill([cartLine({ name: 'Tie', rate: 499.99, qty: 1, taxRate: 5 })], exchange), exchange, false, services());
    expect(outcome.saved).toBe(true);
    expect(outcome.printData?.exchange).toMatchObject({ refundMode: 'Store credit', difference: { adjusted: 499.99, toPay: 0, toRefund: 2499.01 } });
    expect((await creditNotesOf(original))[0]).toMatchObject({ refundMode: 'store_credit', adjustedAmount: 499.99, refundAmount: 2499.01 });
  });

  it('records nothing when the service refuses the return', async () => {
    const original = await sold([cartLine({ name: 'Saree', rate: 1500, qty: 1 })]);
    const sale = await findReturnableSale(original, SELLER_GSTIN, services());
    // Another counter takes the saree back first.
    const first = pendingExchange(sale, [{ lineNo: 1, qty: 1 }], 'cash');
    expect((await runExchangeSave(newBill([cartLine({ rate: 1600 })], first), first, false, services())).saved).toBe(true);

    const stale = pendingExchange(sale, [{ lineNo: 1, qty: 1 }], 'cash');
    const bill = newBill([cartLine({ name: 'Dupatta', rate: 700 })], stale);
    const outcome = await runExchangeSave(bill, stale, false, services());
    expect(outcome).toMatchObject({ saved: false, severity: 'error', exchange: stale, printData: null });
    expect(outcome.message).toBe(nothingSavedText(`Only 0 of Cotton Shirt can still be returned against invoice ${original}, so the return was not recorded.`).replace('Cotton Shirt', 'Saree'));
    expect(await creditNotesOf(original)).toHaveLength(1);
    expect(terminal.calls.filter((call) => call.method === 'POST' && call.url.endsWith('/sales'))).toHaveLength(2);
  });

  it('keeps a saved credit note on the bill when its invoice is refused, and never records it twice', async () => {
    const original = await sold([cartLine({ name: 'Jeans', rate: 1999, qty: 1, taxRate: 12 })]);
    const exchange = pendingExchange(await findReturnableSale(original, SELLER_GSTIN, services()), [{ lineNo: 1, qty: 1 }], 'cash');
    // A number typed by hand that is none of this terminal's: the service refuses the invoice.
    const bill = newBill([cartLine({ name: 'Chinos', rate: 2199, qty: 1, taxRate: 12 })], exchange, 'ELSEWHERE-77');
    const outcome = await runExchangeSave(bill, exchange, false, services());
    const notes = await creditNotesOf(original);
    expect(notes).toHaveLength(1);
    expect(notes[0].exchangeInvoiceNumber).toBe('ELSEWHERE-77');
    expect(outcome).toMatchObject({ saved: false, severity: 'error', invoiceNumber: 'ELSEWHERE-77' });
    expect(outcome.exchange?.saved?.creditNote.creditNoteNumber).toBe(notes[0].creditNoteNumber);
    expect(outcome.message.startsWith(invoiceNotSavedText(String(notes[0].creditNoteNumber), 'ELSEWHERE-77', '').split(': ')[0])).toBe(true);

    // Saved again, only the invoice goes: the credit note stands once.
    const again = await runExchangeSave({ ...bill, invoiceNumber: 'ELSEWHERE-78' }, outcome.exchange!, false, services());
    expect(again).toMatchObject({ saved: false, invoiceNumber: 'ELSEWHERE-77' });
    expect(await creditNotesOf(original)).toHaveLength(1);
  });

  it('saves both offline and uploads the credit note and the invoice once the service answers', async () => {
    const original = await sold([cartLine({ name: 'Kurta', rate: 1200, qty: 2, taxRate: 12 })]);
    const sale = await findReturnableSale(original, SELLER_GSTIN, services());
    const deviceId = getOrCreateDeviceId();
    for (const [path, series] of [['/desktop/allocate-numbers', 'invoice'], ['/desktop/allocate-credit-note-numbers', 'credit_note']] as const) {
      const range = (await client().post<{ data: Record<string, unknown> }>(path, { deviceId, count: 5 }, { headers: { 'x-desktop-device-id': deviceId } })).data.data;
      await storePoolAllocation(range as never, terminal.p, undefined, series);
    }
    markOffline();
    const exchange = pendingExchange(sale, [{ lineNo: 1, qty: 1 }], 'cash');
    const outcome = await runExchangeSave(newBill([cartLine({ name: 'Sherwani', rate: 4500, qty: 1, taxRate: 12 })], exchange), exchange, false, services());
    expect(outcome.saved).toBe(true);
    expect(outcome.message).toMatch(/They will sync when you reconnect\.$/);
    expect(outcome.printData?.exchange?.difference).toMatchObject({ toPay: 3300 });

    await probeReachability(terminal.client);
    expect(await runUpload(terminal.p, client)).toMatchObject({ failed: 0, remaining: 0 });
    const [note] = await creditNotesOf(original);
    expect(note).toMatchObject({ exchangeInvoiceNumber: outcome.invoiceNumber, adjustedAmount: 1200 });
    expect(await serviceSale(outcome.invoiceNumber)).toMatchObject({ exchangeCreditNoteNumber: note.creditNoteNumber, grandTotal: 4500 });
  });
});
