import { describe, expect, it } from 'vitest';
import type { CartLine } from '../../money/cartLine';
import { cartLine } from '../../money/testCartLine';
import { createTestPlatform } from '../../platform/testing/testPlatform';
import { markOffline } from '../../session/reachability';
import { garmentTerminalForSuite } from '../controller/testBillingServices';
import { findReturnableSale } from '../returns/returnLookup';
import { saveCreditNote } from '../returns/saveCreditNote';
import { saveBill } from '../save/saveBill';
import { cashSalePayload } from '../save/testSalePayload';
import { returnsAgainst, terminalBills } from './terminalBills';

describe('this terminal\'s saved bills', { timeout: 30000 }, () => {
  const terminal = garmentTerminalForSuite();
  const services = () => terminal.services();

  async function sold(cart: CartLine[]): Promise<string> {
    return (await saveBill({ status: 'final', payload: cashSalePayload(cart) }, services())).invoiceNumber;
  }

  it('lists credit notes beside the invoices, and a sale\'s returns from every terminal online, from this one offline', async () => {
    // A minute between the documents, so the list's order is theirs.
    let clock = Date.UTC(2026, 0, 5, 6, 0);
    terminal.p.now = () => clock;
    const first = await sold([cartLine({ name: 'Kurta', rate: 1200, qty: 2, taxRate: 12 })]);
    clock += 60000;
    const second = await sold([cartLine({ name: 'Scarf', rate: 350, qty: 1 })]);
    clock += 60000;
    const sale = await findReturnableSale(first, '', services());
    const here = await saveCreditNote(sale, [{ lineNo: 1, qty: 1 }], 'cash', services());
    // Another counter of the store takes the other kurta back.
    const elsewhere = { platform: createTestPlatform(), client: () => terminal.client };
    const there = await saveCreditNote(await findReturnableSale(first, '', services()), [{ lineNo: 1, qty: 1 }], 'store_credit', elsewhere);

    expect((await terminalBills(services())).map((bill) => [bill.kind, bill.number, bill.againstInvoiceNumber, bill.total])).toEqual([
      ['creditNote', here.creditNote.creditNoteNumber, first, 1200],
      ['invoice', second, '', 350],
      ['invoice', first, '', 2400],
    ]);

    const online = await returnsAgainst(first, services());
    expect(online.complete).toBe(true);
    expect(online.returns.map((item) => [item.creditNoteNumber, item.total, item.refundMode]).sort()).toEqual([
      [here.creditNote.creditNoteNumber, 1200, 'cash'], [there.creditNote.creditNoteNumber, 1200, 'store_credit'],
    ].sort());
    expect((await returnsAgainst(second, services())).returns).toEqual([]);

    markOffline();
    const offline = await returnsAgainst(first, services());
    expect(offline).toMatchObject({ complete: false, returns: [{ creditNoteNumber: here.creditNote.creditNoteNumber, total: 1200, refundMode: 'cash' }] });
  });
});
