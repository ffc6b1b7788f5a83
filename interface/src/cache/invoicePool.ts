// The ranges of invoice numbers the service set aside for this terminal, for bills made while
// the service is out of reach. Numbers are a store's: each store has its own pool, and a bill
// only takes numbers of its own store. Storing a new allocation for a store replaces that
// store's pool, numbers not yet handed out included. Credit notes are numbered the same way
// from a pool of their own (the series "credit_note") beside each store's invoice pool.
import { platform } from '../platform';
import type { Platform, SqlRow } from '../platform';
import type { ApiClient } from '../session/apiClient';
import { serviceMessage } from '../session/failureMessage';
import { apiClient } from '../session/serviceClient';
import { endpoints } from '../session/serviceEndpoints';
import { getOrCreateDeviceId, readSession } from '../session/sessionStore';
import { lastKnownReachability } from '../session/reachability';
import { hasDatabase, openDatabase } from './localDatabase';
import { oneAtATime } from './oneAtATime';

const DEFAULT_PREFIX = 'INV-';

/** The documents a store numbers, each from its own pool. */
export type NumberSeries = 'invoice' | 'credit_note';

const DEFAULT_PREFIXES: Record<NumberSeries, string> = { invoice: DEFAULT_PREFIX, credit_note: 'CN-' };

/** What the service answers when it allocates numbers; only the range is sure to be there. */
export interface PoolAllocation {
  allocationId?: string | number | null;
  id?: string | number | null;
  rangeStart: number | string;
  rangeEnd: number | string;
  nextSequence?: number | string | null;
  prefix?: string | null;
  status?: string | null;
}

export interface InvoicePoolRow {
  id: number;
  org_id: string;
  allocation_id: string | null;
  range_start: number;
  range_end: number;
  next_sequence: number;
  prefix: string;
  status: string;
}

export interface TakenInvoiceNumber {
  invoiceNumber: string;
  sequence: number;
  /** Numbers left after this one. */
  remaining: number;
}

export type OfflineBillingReadiness =
  | { ok: true }
  | { ok: false; reason: 'no_cache' | 'no_invoice_pool' | 'pool_exhausted'; message: string };

function present(value: unknown): boolean {
  return value !== undefined && value !== null && value !== '';
}

function wholeNumber(value: unknown): number | null {
  if (!present(value)) return null;
  const number = Number(value);
  return Number.isSafeInteger(number) ? number : null;
}

/** The range an allocation gives, or null when it holds no usable range. */
function usableRange(allocation: PoolAllocation): { start: number; end: number; next: number } | null {
  const start = wholeNumber(allocation.rangeStart);
  const end = wholeNumber(allocation.rangeEnd);
  if (start === null || end === null || start < 0 || end < start) return null;
  const next = present(allocation.nextSequence) ? wholeNumber(allocation.nextSequence) : start;
  if (next === null || next < start || next > end + 1) return null;
  return { start, end, next };
}

function sessionStore(): string {
  return readSession().storeId;
}

/**
 * Makes the allocation the store's pool. An answer without a usable range changes nothing and
 * answers false. Runs under the same lock as taking numbers, so no number is handed out from a
 * pool half replaced.
 */
export function storePoolAllocation(allocation: PoolAllocation | null | undefined, p: Platform = platform(),
  orgId: string = sessionStore(), series: NumberSeries = 'invoice'): Promise<boolean> {
  return oneAtATime('invoice_pool', async () => {
    const range = allocation ? usableRange(allocation) : null;
    if (!allocation || !range || !orgId) return false;
    const db = await openDatabase(p);
    if (!db) return false;
    const allocationId = [allocation.allocationId, allocation.id].find(present);
    await db.execute(
      'INSERT INTO invoice_pool (org_id, allocation_id, range_start, range_end, next_sequence, prefix, status, series) VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
      [
        orgId,
        present(allocationId) ? String(allocationId) : '',
        range.start,
        range.end,
        range.next,
        allocation.prefix || DEFAULT_PREFIXES[series],
        allocation.status || 'active',
        series,
      ],
    );
    // The new row is in before the old ones go: a failure between the two leaves the newest.
    await db.execute(
      'DELETE FROM invoice_pool WHERE org_id = ?1 AND series = ?2 AND id < (SELECT MAX(id) FROM invoice_pool WHERE org_id = ?1 AND series = ?2)',
      [orgId, series],
    );
    return true;
  });
}

/** The store's latest allocation of the series, or null. */
export async function currentPool(p: Platform = platform(), orgId: string = sessionStore(),
  series: NumberSeries = 'invoice'): Promise<InvoicePoolRow | null> {
  const db = await openDatabase(p);
  if (!db || !orgId) return null;
  const [row] = await db.select('SELECT * FROM invoice_pool WHERE org_id = ? AND series = ? ORDER BY id DESC LIMIT 1', [orgId, series]);
  return row ? (row as SqlRow as unknown as InvoicePoolRow) : null;
}

function isExhausted(pool: InvoicePoolRow): boolean {
  return pool.status === 'exhausted' || Number(pool.next_sequence) > Number(pool.range_end);
}

/**
 * The next number of the pool, or null when there is no usable pool. Reading and moving the
 * pool on is one step: a bill reset and a final save that overlap never get the same number.
 */
export function takeNextInvoiceNumber(p: Platform = platform(), orgId: string = sessionStore(),
  series: NumberSeries = 'invoice'): Promise<TakenInvoiceNumber | null> {
  return oneAtATime('invoice_pool', async () => {
    const pool = await currentPool(p, orgId, series);
    if (!pool) return null;
    const next = Number(pool.next_sequence);
    const end = Number(pool.range_end);
    // A stored value that is not a number cannot be compared with the end: nothing is handed out.
    if (!Number.isFinite(next) || !(next <= end)) return null;
    const db = (await openDatabase(p))!;
    await db.execute('UPDATE invoice_pool SET next_sequence = ?, status = ? WHERE id = ?', [
      next + 1,
      next + 1 > end ? 'exhausted' : 'active',
      pool.id,
    ]);
    return { invoiceNumber: `${pool.prefix || DEFAULT_PREFIXES[series]}${next}`, sequence: next, remaining: Math.max(0, end - next) };
  });
}

/**
 * Puts back a number taken for a bill that was discarded unprinted. Only the number taken last
 * can go back (the pool hands out its range in order); any other leaves a gap, as before.
 */
export function returnInvoiceNumber(invoiceNumber: string, p: Platform = platform(), orgId: string = sessionStore()): Promise<boolean> {
  return oneAtATime('invoice_pool', async () => {
    const pool = await currentPool(p, orgId);
    if (!pool || !invoiceNumber) return false;
    const last = Number(pool.next_sequence) - 1;
    if (!Number.isFinite(last) || `${pool.prefix || DEFAULT_PREFIX}${last}` !== invoiceNumber) return false;
    const db = (await openDatabase(p))!;
    await db.execute('UPDATE invoice_pool SET next_sequence = ?, status = ? WHERE id = ? AND next_sequence = ?',
      [last, 'active', pool.id, last + 1]);
    return true;
  });
}

const ONLINE_RESERVATIONS: Record<NumberSeries, { path: string; field: string; failed: string }> = {
  invoice: { path: endpoints.reserveInvoiceNumber, field: 'invoiceNumber', failed: 'Online invoice reserve failed, trying local pool.' },
  credit_note: {
    path: endpoints.reserveCreditNoteNumber, field: 'creditNoteNumber', failed: 'Online credit note reserve failed, trying local pool.',
  },
};

async function reserveOnline(client: ApiClient, series: NumberSeries): Promise<string> {
  const deviceId = getOrCreateDeviceId();
  const { path, field, failed } = ONLINE_RESERVATIONS[series];
  try {
    const response = await client.post<{ success?: unknown; data?: Record<string, unknown> }>(
      path,
      { deviceId },
      { headers: { 'x-desktop-device-id': deviceId } },
    );
    const number = response.data?.data?.[field];
    return response.data?.success === true && typeof number === 'string' ? number : '';
  } catch (failure) {
    console.warn(failed, serviceMessage(failure));
    return '';
  }
}

/** A reserved number of the series: the service's when it answers, else the pool's, else null. */
export async function reserveInvoiceNumberIfAny(p: Platform = platform(), client: () => ApiClient = apiClient,
  series: NumberSeries = 'invoice'): Promise<string | null> {
  if (lastKnownReachability()) {
    const online = await reserveOnline(client(), series);
    if (online) return online;
  }
  const taken = await takeNextInvoiceNumber(p, sessionStore(), series);
  return taken ? taken.invoiceNumber : null;
}

/**
 * A number for the bill on screen. It never fails: a reserved number when there is one, else
 * one made from the clock, which is reserved nowhere.
 */
export async function reserveInvoiceNumber(p: Platform = platform(), client: () => ApiClient = apiClient): Promise<string> {
  return (await reserveInvoiceNumberIfAny(p, client)) ?? `${DEFAULT_PREFIX}${String(Math.trunc(p.now())).slice(-6)}`;
}

/** Whether a final bill of the store may be saved offline: only with numbers left in its pool. */
export async function offlineBillingReadiness(p: Platform = platform(), orgId: string = sessionStore()): Promise<OfflineBillingReadiness> {
  if (!hasDatabase(p)) return { ok: false, reason: 'no_cache', message: 'Offline cache is not available.' };
  const pool = await currentPool(p, orgId);
  if (!pool) {
    return { ok: false, reason: 'no_invoice_pool', message: 'No invoice numbers allocated. Sync online before final offline billing.' };
  }
  if (isExhausted(pool)) {
    return { ok: false, reason: 'pool_exhausted', message: 'Invoice number pool exhausted. Sync online to allocate more numbers.' };
  }
  return { ok: true };
}
