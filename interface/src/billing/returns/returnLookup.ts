// Finding the sale a return is made against: on the billing service when it answers, which
// knows every terminal's bills and returns; else in this terminal's own record of its sales of
// the last 90 days, less the returns made here. A bill this terminal made and has not uploaded
// yet is found in its record too.
import { recordedCreditNotes, recordedSale, returnedByLine } from '../../cache/salesRecord';
import { outcomeUnknown } from '../../session/apiClient';
import { failureMessage, serviceMessage } from '../../session/failureMessage';
import { lastKnownReachability } from '../../session/reachability';
import { endpoints } from '../../session/serviceEndpoints';
import { readSession } from '../../session/sessionStore';
import type { TerminalServices } from '../../session/terminalServices';
import { entriesNeedingAttention, selectWaitingEntriesOfWorkspace } from '../../sync/syncQueue';
import { returnableSaleOf, type ReturnableSale } from './returnableSale';

export const notFoundText = (invoiceNumber: string) => `No saved bill ${invoiceNumber} in this store.`;
export const notOnThisTerminalText = (invoiceNumber: string) =>
  `Bill ${invoiceNumber} is not among this terminal's bills of the last 90 days; other bills can be returned only online.`;

type Fields = Record<string, unknown>;

async function fromTerminalRecord(invoiceNumber: string, sellerGstin: unknown, services: TerminalServices): Promise<ReturnableSale | null> {
  const { storeId } = readSession();
  const sale = await recordedSale(storeId, invoiceNumber, services.platform);
  if (!sale) return null;
  const returned = returnedByLine(await recordedCreditNotes(storeId, invoiceNumber, services.platform));
  return returnableSaleOf(sale.payload, returned, { invoiceNumber, invoiceDate: sale.at, sellerGstin });
}

/**
 * What this terminal's credit notes against the bill take back while they wait in the queue:
 * the service does not know them yet.
 */
async function queuedReturns(invoiceNumber: string, services: TerminalServices): Promise<Map<number, number>> {
  const { storeId, moduleCode } = readSession();
  const p = services.platform;
  const entries = [
    ...(await entriesNeedingAttention(storeId, moduleCode, p)),
    ...(await selectWaitingEntriesOfWorkspace(storeId, moduleCode, Number.MAX_SAFE_INTEGER, p)),
  ].filter((entry) => entry.opType === 'creditNote.final' && entry.payload.invoiceNumber === invoiceNumber);
  return returnedByLine(entries.map((entry) => ({ orgId: storeId, moduleCode, number: '', at: entry.createdAt, payload: entry.payload })));
}

function returnedOf(items: unknown, queued: ReadonlyMap<number, number>): Map<number, number> {
  const returned = new Map<number, number>(queued);
  for (const item of Array.isArray(items) ? (items as Fields[]) : []) {
    const lineNo = Number(item?.lineNo);
    const qty = Number(item?.returnedQty);
    if (Number.isInteger(lineNo) && Number.isFinite(qty)) returned.set(lineNo, (returned.get(lineNo) ?? 0) + qty);
  }
  return returned;
}

/** The sale under that number with what is left to return; fails with the cashier's text. */
export async function findReturnableSale(typed: string, sellerGstin: unknown, services: TerminalServices): Promise<ReturnableSale> {
  const invoiceNumber = typed.trim();
  if (!invoiceNumber) throw new Error('Scan the receipt\'s barcode or type the invoice number.');
  if (lastKnownReachability()) {
    try {
      const reply = (await services.client().get<{ data?: { sale?: Fields } }>(endpoints.returnableSale, { params: { invoiceNumber } })).data;
      const sale = reply?.data?.sale ?? {};
      return returnableSaleOf(sale, returnedOf(sale.items, await queuedReturns(invoiceNumber, services)), {
        invoiceNumber, invoiceDate: String(sale.invoiceDate ?? sale.createdAt ?? ''), sellerGstin,
      });
    } catch (failure) {
      const status = (failure as { response?: { status?: number } }).response?.status;
      // Not on the service may mean not uploaded yet: this terminal's record may hold it.
      if (status === 404) return (await fromTerminalRecord(invoiceNumber, sellerGstin, services)) ?? failWith(notFoundText(invoiceNumber));
      if (status !== undefined && !outcomeUnknown(failure)) throw new Error(serviceMessage(failure));
      console.warn('Returnable sale lookup failed; reading this terminal\'s record.', failureMessage(failure));
    }
  }
  return (await fromTerminalRecord(invoiceNumber, sellerGstin, services)) ?? failWith(notOnThisTerminalText(invoiceNumber));
}

function failWith(message: string): never {
  throw new Error(message);
}
