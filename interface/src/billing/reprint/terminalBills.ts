// This terminal's saved bills: its sales and credit notes of the kept days side by side, newest
// first, and for a sale the returns made against it: on the billing service when it answers
// (every terminal's), always with those made here (some may still wait to upload).
import { recordedCreditNotes, recordedEntries } from '../../cache/salesRecord';
import { failureMessage } from '../../session/failureMessage';
import { lastKnownReachability } from '../../session/reachability';
import { endpoints } from '../../session/serviceEndpoints';
import { readSession } from '../../session/sessionStore';
import type { TerminalServices } from '../../session/terminalServices';

export const LISTED_BILLS = 50;

export interface TerminalBill {
  kind: 'invoice' | 'creditNote';
  number: string;
  /** ISO time it was made. */
  at: string;
  total: number;
  /** A credit note's sale; empty for a sale. */
  againstInvoiceNumber: string;
  /** The other document of an exchange, when it was one. */
  exchangeNumber: string;
}

export interface SaleReturn {
  creditNoteNumber: string;
  at: string;
  total: number;
  refundMode: string;
  exchangeInvoiceNumber: string;
}

export interface SaleReturns {
  returns: SaleReturn[];
  /** False when only this terminal's own record could be read. */
  complete: boolean;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

export async function terminalBills(services: TerminalServices): Promise<TerminalBill[]> {
  const entries = await recordedEntries(readSession().storeId, LISTED_BILLS, services.platform);
  return entries.map((entry) => ({
    kind: entry.kind,
    number: entry.number,
    at: entry.at,
    total: entry.grandTotal,
    againstInvoiceNumber: entry.invoiceNumber,
    exchangeNumber: text(entry.kind === 'invoice' ? entry.payload.exchangeCreditNoteNumber : entry.payload.exchangeInvoiceNumber),
  }));
}

function returnOf(note: Record<string, unknown>, at: string): SaleReturn {
  return {
    creditNoteNumber: text(note.creditNoteNumber),
    at,
    total: Number(note.grandTotal) || 0,
    refundMode: text(note.refundMode),
    exchangeInvoiceNumber: text(note.exchangeInvoiceNumber),
  };
}

/** The returns against the sale, oldest first. */
export async function returnsAgainst(invoiceNumber: string, services: TerminalServices): Promise<SaleReturns> {
  const { storeId } = readSession();
  const returns = new Map<string, SaleReturn>();
  let complete = false;
  if (lastKnownReachability()) {
    try {
      const reply = (await services.client().get<{ data?: Record<string, unknown>[] }>(endpoints.creditNotes, { params: { invoiceNumber } })).data;
      for (const note of Array.isArray(reply?.data) ? reply.data : []) returns.set(text(note.creditNoteNumber), returnOf(note, text(note.createdAt)));
      complete = true;
    } catch (failure) {
      console.warn('Credit note list failed; showing this terminal\'s own.', failureMessage(failure));
    }
  }
  for (const note of await recordedCreditNotes(storeId, invoiceNumber, services.platform)) {
    if (!returns.has(note.number)) returns.set(note.number, returnOf({ ...note.payload, creditNoteNumber: note.number }, note.at));
  }
  return { returns: [...returns.values()].sort((a, b) => a.at.localeCompare(b.at)), complete };
}
