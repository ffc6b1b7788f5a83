// A credit note saved on the billing service, found by its number and printed again marked
// DUPLICATE: the figures it was recorded with, never worked out afresh.
import { failureMessage, serviceMessage } from '../../session/failureMessage';
import { endpoints } from '../../session/serviceEndpoints';
import type { TerminalServices } from '../../session/terminalServices';
import type { PrintableBill } from '../../print/printDocument';
import type { CreditNotePayload } from './creditNotePayload';
import { printableCreditNote } from './creditNotePrint';

export const CREDIT_NOTE_NOT_FOUND = 'No saved bill or credit note has that number.';

/** The workspace's credit note under that number as a duplicate copy; null when the service has none. */
export async function findCreditNoteCopy(creditNoteNumber: string, services: TerminalServices): Promise<PrintableBill | null> {
  let note: (CreditNotePayload & { createdAt?: string }) | undefined;
  try {
    note = (await services.client().get<{ data?: CreditNotePayload & { createdAt?: string } }>(endpoints.creditNoteByNumber,
      { params: { creditNoteNumber: creditNoteNumber.trim() } })).data?.data;
  } catch (failure) {
    if ((failure as { response?: { status?: number } }).response?.status === 404) return null;
    console.warn('Credit note lookup failed:', failureMessage(failure));
    throw new Error(serviceMessage(failure));
  }
  if (!note || !Array.isArray(note.items)) return null;
  const madeAt = new Date(note.createdAt ?? '');
  return printableCreditNote(note, Number.isNaN(madeAt.getTime()) ? new Date() : madeAt, true);
}
