// An exchange on the bill on screen: the goods picked in "Return / Exchange" are credited
// against the new goods billed after them. Nothing is recorded until the bill is saved: then
// a credit note for the goods taken back and the invoice for the new ones, each naming the
// other. The credit settles the invoice as far as it goes; the customer pays the rest, or gets
// back what is left of the credit by the refund mode picked for the return.
import { exchangeDifference, type ExchangeDifference } from '../../money/exchangeDifference';
import type { PaymentMode } from '../../money/cartLine';
import { tenderBalance } from '../../money/tender';
import { amountText } from '../../money/amountText';
import type { SalePayload } from '../save/salePayload';
import { buildCreditNote, type ReturnPick } from './creditNotePayload';
import type { RefundMode, ReturnableSale } from './returnableSale';
import type { SavedCreditNote } from './saveCreditNote';

export interface PendingExchange {
  sale: ReturnableSale;
  picks: ReturnPick[];
  refundMode: RefundMode;
  /** The credit the return makes, in rupees to the paisa. */
  credit: number;
  /**
   * The credit note once saved while its invoice is not yet: the next save records only the
   * invoice, under the number the credit note names.
   */
  saved: SavedCreditNote | null;
}

export const EXCHANGE_NOT_AS_DRAFT = 'An exchange cannot be parked as a draft: save the bill, or take the exchange off it.';
export const EXCHANGE_CREDIT_SAVED = 'The credit note of this exchange is saved already: save the bill to finish the exchange.';

/** The exchange of the picked quantities; throws with the cashier's text as a return would. */
export function pendingExchange(sale: ReturnableSale, picks: readonly ReturnPick[], refundMode: RefundMode): PendingExchange {
  const credit = buildCreditNote(sale, picks, refundMode, '').grandTotal;
  return { sale, picks: picks.filter((pick) => pick.qty > 0), refundMode, credit, saved: null };
}

/** The credit an exchange sets against a bill of that net. */
export function exchangeOnBill(exchange: PendingExchange | null, net: number): ExchangeDifference | null {
  if (!exchange) return null;
  return exchangeDifference(net, exchange.saved?.creditNote.grandTotal ?? exchange.credit);
}

/** What the customer still owes on a bill of that net: all of it, or what an exchange's credit leaves. */
export function amountDue(exchange: PendingExchange | null, net: number): number {
  return exchangeOnBill(exchange, net)?.toPay ?? net;
}

/** The bill's share settled by the credit note, as one of its payment modes. */
export function creditNotePaymentMode(creditNoteNumber: string, adjusted: number): PaymentMode {
  return { id: 0, mode: 'Credit Note', amount: amountText(adjusted), creditNoteNumber };
}

/** The invoice of an exchange: it names its credit note, which settles part of it. */
export function withCreditNote(payload: SalePayload, creditNoteNumber: string, adjusted: number): SalePayload {
  const tender = payload.tender;
  const modes = [...tender.modes, creditNotePaymentMode(creditNoteNumber, adjusted)];
  return {
    ...payload,
    exchangeCreditNoteNumber: creditNoteNumber,
    tender: { ...tender, modes, ...tenderBalance(payload.grandTotal, tender.cash, modes) },
  };
}
