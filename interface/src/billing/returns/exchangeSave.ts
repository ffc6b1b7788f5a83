// Saving an exchange: the credit note of the goods taken back, then the invoice of the new
// goods, each naming the other, printed together on one slip with the difference. The credit
// note goes first, once the customer is settled: the service may still refuse a return (more
// than is left of the sale), and then nothing at all is recorded. An invoice that fails after
// its credit note leaves the exchange on the bill with that credit note, and says so: the next
// save records only the invoice, under the number the credit note already names.
import { offlineBillingReadiness, reserveInvoiceNumberIfAny } from '../../cache/invoicePool';
import { exchangeDifference } from '../../money/exchangeDifference';
import { failureMessage } from '../../session/failureMessage';
import { lastKnownReachability } from '../../session/reachability';
import type { TerminalServices } from '../../session/terminalServices';
import type { PrintableSale } from '../controller/printableBill';
import { needsInvoiceNumber } from '../save/salePayload';
import { NO_INVOICE_NUMBER } from '../save/saveBill';
import { runSaveFlow, type BillAtSave, type SaveOutcome } from '../save/saveFlow';
import { printableCreditNote, refundModeName } from './creditNotePrint';
import { creditNotePaymentMode, withCreditNote, type PendingExchange } from './exchange';
import { saveCreditNote, type SavedCreditNote } from './saveCreditNote';

export interface ExchangeSaveOutcome extends SaveOutcome {
  /** The exchange as it stands now: none once both documents are saved. */
  exchange: PendingExchange | null;
  /** The invoice's number: fixed once a saved credit note names it. */
  invoiceNumber: string;
}

export const nothingSavedText = (reason: string) => `Nothing was saved: ${reason}`;
export const invoiceNotSavedText = (creditNoteNumber: string, invoiceNumber: string, reason: string) =>
  `Credit note ${creditNoteNumber} is saved, but invoice ${invoiceNumber} is not: ${reason} Press SAVE & PRINT again to save the invoice.`;

function savedText(note: SavedCreditNote, invoiceNumber: string, offline: boolean): string {
  const saved = `Exchange saved: credit note ${note.creditNote.creditNoteNumber} and invoice ${invoiceNumber}.`;
  return offline ? `${saved} They will sync when you reconnect.` : saved;
}

/** Both numbers come before either document is saved: each names the other. */
async function invoiceNumberFor(bill: BillAtSave, services: TerminalServices): Promise<string> {
  if (!needsInvoiceNumber(bill.invoiceNumber)) return bill.invoiceNumber;
  if (!lastKnownReachability()) {
    // The invoice's own check, made before the credit note, so a pool without numbers saves neither.
    const readiness = await offlineBillingReadiness(services.platform);
    if (!readiness.ok) throw new Error(readiness.message);
  }
  const reserved = await reserveInvoiceNumberIfAny(services.platform, services.client);
  if (!reserved) throw new Error(NO_INVOICE_NUMBER);
  return reserved;
}

export async function runExchangeSave(bill: BillAtSave, exchange: PendingExchange, isUniversalContext: boolean,
  services: TerminalServices): Promise<ExchangeSaveOutcome> {
  let saved = exchange.saved;
  let invoiceNumber = saved?.creditNote.exchangeInvoiceNumber ?? bill.invoiceNumber;
  if (!saved) {
    try {
      invoiceNumber = await invoiceNumberFor(bill, services);
    } catch (failure) {
      return { saved: false, message: nothingSavedText(failureMessage(failure)), severity: 'error', printData: null,
        matchedCustomer: null, exchange, invoiceNumber: bill.invoiceNumber };
    }
  }
  const difference = exchangeDifference(bill.totals.net, saved?.creditNote.grandTotal ?? exchange.credit);
  const outcome = await runSaveFlow({ ...bill, invoiceNumber }, 'final', isUniversalContext, services, async (payload) => {
    saved ??= await saveCreditNote(exchange.sale, exchange.picks, exchange.refundMode, services, {
      exchangeInvoiceNumber: invoiceNumber, adjustedAmount: difference.adjusted, refundAmount: difference.toRefund,
    });
    return withCreditNote(payload, saved.creditNote.creditNoteNumber, difference.adjusted);
  });
  if (!saved) return { ...outcome, message: nothingSavedText(outcome.message), exchange, invoiceNumber: bill.invoiceNumber };
  const note = saved;
  if (!outcome.saved || !outcome.printData) {
    return { ...outcome, message: invoiceNotSavedText(note.creditNote.creditNoteNumber, invoiceNumber, outcome.message),
      exchange: { ...exchange, saved: note }, invoiceNumber };
  }
  const invoice: PrintableSale = outcome.printData;
  const madeAt = new Date(services.platform.now());
  const printData: PrintableSale = {
    ...invoice,
    tender: { ...invoice.tender, paymentModes: [...invoice.tender.paymentModes, creditNotePaymentMode(note.creditNote.creditNoteNumber, difference.adjusted)] },
    exchange: { creditNote: printableCreditNote(note.creditNote, madeAt), difference, refundMode: refundModeName(note.creditNote.refundMode) },
  };
  const offline = note.mode === 'offline' || outcome.mode === 'offline';
  return { ...outcome, printData, message: savedText(note, String(invoice.invoiceNumber), offline), exchange: null,
    invoiceNumber: String(invoice.invoiceNumber) };
}
