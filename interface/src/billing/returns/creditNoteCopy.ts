// A credit note found by its number and printed again marked DUPLICATE: the figures it was
// recorded with, never worked out afresh. The billing service knows every terminal's; while it
// is out of reach, this terminal's own record has those made here.
import { recordedCreditNote } from '../../cache/salesRecord';
import { readSession } from '../../session/sessionStore';
import { failureMessage, serviceMessage } from '../../session/failureMessage';
import { endpoints } from '../../session/serviceEndpoints';
import type { TerminalServices } from '../../session/terminalServices';
import type { PrintableBill } from '../../print/printDocument';
import type { CreditNotePayload } from './creditNotePayload';
import { printableCreditNote } from './creditNotePrint';

export const CREDIT_NOTE_NOT_FOUND = 'No saved bill or credit note has that number.';

function copyOf(note: CreditNotePayload & { createdAt?: string }, madeAt: string | undefined): PrintableBill {
  const made = new Date(madeAt ?? '');
  return printableCreditNote(note, Number.isNaN(made.getTime()) ? new Date() : made, true);
}

/** This terminal's own credit note under that number as a duplicate copy; null when its record has none. */
export async function recordedCreditNoteCopy(creditNoteNumber: string, services: TerminalServices): Promise<PrintableBill | null> {
  const recorded = await recordedCreditNote(readSession().storeId, creditNoteNumber.trim(), services.platform);
  const note = recorded?.payload as (CreditNotePayload & { offlineCreatedAt?: string }) | undefined;
  if (!recorded || !note || !Array.isArray(note.items)) return null;
  return copyOf(note, recorded.at);
}

/** The workspace's credit note under that number as a duplicate copy; null when the service has none. */
export async function findCreditNoteCopy(creditNoteNumber: string, services: TerminalServices): Promise<PrintableBill | null> {
  let note: (CreditNotePayload & { createdAt?: string }) | undefined;
  try {
    note = (await services.client().get<{ data?: CreditNotePayload & { createdAt?: string } }>(endpoints.creditNoteByNumber,
      { params: { creditNoteNumber: creditNoteNumber.trim() } })).data?.data;
  } catch (failure) {
    const status = (failure as { response?: { status?: number } }).response?.status;
    if (status === 404) return null;
    console.warn('Credit note lookup failed:', failureMessage(failure));
    // Out of reach: a credit note made here is in this terminal's record.
    if (status === undefined) return recordedCreditNoteCopy(creditNoteNumber, services);
    throw new Error(serviceMessage(failure));
  }
  if (!note || !Array.isArray(note.items)) return null;
  return copyOf(note, note.createdAt);
}
