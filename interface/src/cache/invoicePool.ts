// The range of invoice numbers the service set aside for this terminal, for bills made while
// the service is out of reach. The pool belongs to the terminal, not to a workspace: storing a
// new allocation replaces the old one, numbers not yet handed out included.
import { platform } from '../platform';
import type { Platform, SqlRow } from '../platform';
import type { ApiClient } from '../session/apiClient';
import { serviceMessage } from '../session/failureMessage';
import { apiClient } from '../session/serviceClient';
import { endpoints } from '../session/serviceEndpoints';
import { getOrCreateDeviceId } from '../session/sessionStore';
import { lastKnownReachability } from '../sync/reachability';
import { hasDatabase, openDatabase } from './localDatabase';
import { oneAtATime } from './oneAtATime';

const DEFAULT_PREFIX = 'INV-';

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

export async function storePoolAllocation(allocation: PoolAllocation | null | undefined, p: Platform = platform()): Promise<void> {
  if (!allocation) return;
  const db = await openDatabase(p);
  if (!db) return;
  const allocationId = [allocation.allocationId, allocation.id].find(present);
  await db.execute('DELETE FROM invoice_pool');
  await db.execute(
    'INSERT INTO invoice_pool (allocation_id, range_start, range_end, next_sequence, prefix, status) VALUES (?, ?, ?, ?, ?, ?)',
    [
      present(allocationId) ? String(allocationId) : '',
      Number(allocation.rangeStart),
      Number(allocation.rangeEnd),
      Number(present(allocation.nextSequence) ? allocation.nextSequence : allocation.rangeStart),
      allocation.prefix || DEFAULT_PREFIX,
      allocation.status || 'active',
    ],
  );
}

/** The latest allocation stored, or null. */
export async function currentPool(p: Platform = platform()): Promise<InvoicePoolRow | null> {
  const db = await openDatabase(p);
  if (!db) return null;
  const [row] = await db.select('SELECT * FROM invoice_pool ORDER BY id DESC LIMIT 1');
  return row ? (row as SqlRow as unknown as InvoicePoolRow) : null;
}

function isExhausted(pool: InvoicePoolRow): boolean {
  return pool.status === 'exhausted' || Number(pool.next_sequence) > Number(pool.range_end);
}

/**
 * The next number of the pool, or null when there is no usable pool. Reading and moving the
 * pool on is one step: a bill reset and a final save that overlap never get the same number.
 */
export function takeNextInvoiceNumber(p: Platform = platform()): Promise<TakenInvoiceNumber | null> {
  return oneAtATime('invoice_pool', async () => {
    const pool = await currentPool(p);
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
    return { invoiceNumber: `${pool.prefix || DEFAULT_PREFIX}${next}`, sequence: next, remaining: Math.max(0, end - next) };
  });
}

async function reserveOnline(client: ApiClient): Promise<string> {
  const deviceId = getOrCreateDeviceId();
  try {
    const response = await client.post<{ success?: unknown; data?: { invoiceNumber?: unknown } }>(
      endpoints.reserveInvoiceNumber,
      { deviceId },
      { headers: { 'x-desktop-device-id': deviceId } },
    );
    const number = response.data?.data?.invoiceNumber;
    return response.data?.success === true && typeof number === 'string' ? number : '';
  } catch (failure) {
    console.warn('Online invoice reserve failed, trying local pool.', serviceMessage(failure));
    return '';
  }
}

/** A reserved number: the service's when it answers, else the pool's, else null. */
export async function reserveInvoiceNumberIfAny(p: Platform = platform(), client: () => ApiClient = apiClient): Promise<string | null> {
  if (lastKnownReachability()) {
    const online = await reserveOnline(client());
    if (online) return online;
  }
  const taken = await takeNextInvoiceNumber(p);
  return taken ? taken.invoiceNumber : null;
}

/**
 * A number for the bill on screen. It never fails: a reserved number when there is one, else
 * one made from the clock, which is reserved nowhere.
 */
export async function reserveInvoiceNumber(p: Platform = platform(), client: () => ApiClient = apiClient): Promise<string> {
  return (await reserveInvoiceNumberIfAny(p, client)) ?? `${DEFAULT_PREFIX}${String(Math.trunc(p.now())).slice(-6)}`;
}

/** Whether a final bill may be saved offline: only with numbers left in the pool. */
export async function offlineBillingReadiness(p: Platform = platform()): Promise<OfflineBillingReadiness> {
  if (!hasDatabase(p)) return { ok: false, reason: 'no_cache', message: 'Offline cache is not available.' };
  const pool = await currentPool(p);
  if (!pool) {
    return { ok: false, reason: 'no_invoice_pool', message: 'No invoice numbers allocated. Sync online before final offline billing.' };
  }
  if (isExhausted(pool)) {
    return { ok: false, reason: 'pool_exhausted', message: 'Invoice number pool exhausted. Sync online to allocate more numbers.' };
  }
  return { ok: true };
}
