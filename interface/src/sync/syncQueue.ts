// Work made while the billing service was out of reach waits here until an upload run sends it.
// Entries are never purged: "completed" ones stay, only the drafts store deletes entries, and an
// entry the cashier discards is copied to a log first. A "failed" entry went past the retry limit:
// it no longer holds up the entries behind it and waits for the cashier to retry or discard it.
import { platform } from '../platform';
import type { Platform, SqlRow } from '../platform';
import { newQueueId } from '../cache/identifiers';
import { readJsonObject } from '../cache/jsonObject';
import { openDatabase } from '../cache/localDatabase';
import { timeStamp } from '../cache/timeStamp';

export type QueueStatus = 'pending' | 'failed' | 'completed';
export type QueuePayload = Record<string, unknown>;

export interface QueueOperation {
  id: string;
  opType: string;
  payload: QueuePayload;
  status: QueueStatus;
  retries: number;
  /** Message of the last failed attempt; empty text when none. */
  error: string;
  createdAt: string;
  /** The number the service recorded a sale under when it is not the one printed; empty otherwise. */
  serverInvoiceNumber: string;
}

export interface EnqueuedOperation {
  id: string;
  opType: string;
  createdAt: string;
}

// Creations come before the sales that refer to them by temp id, sales before the credit notes
// that reverse them, and both before the shift's records that count them. A shift's opening,
// cash movements and Z report share one priority, so they go up in the order they were made.
const PRIORITIES: Record<string, number> = {
  'customer.create': 10,
  'product.quickAdd': 20,
  'sale.draft': 30,
  'sale.final': 40,
  'creditNote.final': 50,
  'shift.open': 60,
  'shift.cashMovement': 60,
  'shift.zReport': 60,
};
const UNKNOWN_PRIORITY = 99;

export const UPLOAD_BATCH = 50;

export function priorityOf(opType: string): number {
  return Object.hasOwn(PRIORITIES, opType) ? PRIORITIES[opType] : UNKNOWN_PRIORITY;
}

export async function enqueue(opType: string, payload?: QueuePayload | null, id?: string, p: Platform = platform()): Promise<EnqueuedOperation> {
  const db = await openDatabase(p);
  if (!db) throw new Error('Local database is not available.');
  const entryId = id || newQueueId(p);
  const createdAt = timeStamp(p);
  await db.execute(
    "INSERT INTO sync_queue (id, op_type, payload, status, retries, error, created_at) VALUES (?, ?, ?, 'pending', 0, NULL, ?)",
    [entryId, opType, JSON.stringify(payload ?? {}), createdAt],
  );
  return { id: entryId, opType, createdAt };
}

function textOf(value: unknown): string {
  return value === null || value === undefined ? '' : String(value);
}

function operationFromRow(row: SqlRow): QueueOperation {
  const retries = Number(row.retries ?? 0);
  return {
    id: String(row.id),
    opType: String(row.op_type),
    // A payload that no longer reads as an object names no workspace and is sent as nothing.
    payload: readJsonObject(row.payload) ?? {},
    status: String(row.status) as QueueStatus,
    retries: Number.isFinite(retries) ? retries : 0,
    error: textOf(row.error),
    createdAt: String(row.created_at),
    serverInvoiceNumber: textOf(row.server_invoice_number),
  };
}

function inUploadOrder(entries: QueueOperation[]): QueueOperation[] {
  // Stable: entries of one priority and one time keep the order they were queued in.
  return [...entries].sort((a, b) => priorityOf(a.opType) - priorityOf(b.opType)
    || (a.createdAt < b.createdAt ? -1 : a.createdAt > b.createdAt ? 1 : 0));
}

// rowid breaks ties between entries queued within the same millisecond.
const COLUMNS = 'SELECT id, op_type, payload, status, retries, error, created_at, server_invoice_number FROM sync_queue';
const IN_ORDER = 'ORDER BY created_at ASC, rowid ASC';
const WAITING = `${COLUMNS} WHERE status = 'pending' ${IN_ORDER}`;
const NEEDING_ATTENTION = `${COLUMNS} WHERE status = 'failed' ${IN_ORDER}`;

function rowLimit(limit: number): number {
  return Number.isFinite(limit) ? Math.max(0, Math.trunc(limit)) : UPLOAD_BATCH;
}

/** The oldest entries of every workspace that wait for an upload run, in upload order. */
export async function selectWaitingEntries(limit = UPLOAD_BATCH, p: Platform = platform()): Promise<QueueOperation[]> {
  const db = await openDatabase(p);
  if (!db) return [];
  const rows = await db.select(`${WAITING} LIMIT ?`, [rowLimit(limit)]);
  return inUploadOrder(rows.map(operationFromRow));
}

function belongsToWorkspace(entry: QueueOperation, orgId: string, moduleCode: string): boolean {
  return entry.payload.orgId === orgId && entry.payload.moduleCode === moduleCode;
}

/**
 * The oldest waiting entries of one workspace, in upload order. The workspace is chosen before
 * the limit: entries left by a workspace this terminal no longer bills in must not keep the
 * current workspace's sales from ever being sent.
 */
export async function selectWaitingEntriesOfWorkspace(orgId: string, moduleCode: string, limit = UPLOAD_BATCH,
  p: Platform = platform(), leaveOut: ReadonlySet<string> = new Set()): Promise<QueueOperation[]> {
  const waiting = (await entriesOfWorkspace(WAITING, orgId, moduleCode, p)).filter((entry) => !leaveOut.has(entry.id));
  return inUploadOrder(waiting.slice(0, rowLimit(limit)));
}

async function entriesOfWorkspace(query: string, orgId: string, moduleCode: string, p: Platform): Promise<QueueOperation[]> {
  const db = await openDatabase(p);
  if (!db) return [];
  // The workspace lives inside the JSON payload, so the filter runs here rather than in SQL.
  return (await db.select(query)).map(operationFromRow).filter((entry) => belongsToWorkspace(entry, orgId, moduleCode));
}

/** The workspace's entries past the retry limit, oldest first. */
export function entriesNeedingAttention(orgId: string, moduleCode: string, p: Platform = platform()): Promise<QueueOperation[]> {
  return entriesOfWorkspace(NEEDING_ATTENTION, orgId, moduleCode, p);
}

/** The workspace's completed sales that the service recorded under another number than the printed one. */
export async function renumberedSales(orgId: string, moduleCode: string, p: Platform = platform()): Promise<QueueOperation[]> {
  return entriesOfWorkspace(`${COLUMNS} WHERE status = 'completed' AND COALESCE(server_invoice_number, '') <> '' ${IN_ORDER}`,
    orgId, moduleCode, p);
}

/** Whether the entry is still there and waiting; a draft deleted meanwhile takes its entry with it. */
export async function isStillWaiting(id: string, p: Platform = platform()): Promise<boolean> {
  const db = await openDatabase(p);
  if (!db) return false;
  const rows = await db.select("SELECT 1 AS waiting FROM sync_queue WHERE id = ? AND status = 'pending'", [id]);
  return rows.length > 0;
}

/** Puts an entry back in line with a fresh count of attempts. */
export async function retryEntry(id: string, p: Platform = platform()): Promise<void> {
  const db = await openDatabase(p);
  if (!db) return;
  await db.execute("UPDATE sync_queue SET status = 'pending', retries = 0 WHERE id = ? AND status = 'failed'", [id]);
}

/**
 * Puts a refused sale back in line under a fresh number of this terminal. The payload keeps the
 * number printed on the receipt; the upload sends the new one.
 */
export async function resaveUnderNewNumber(id: string, invoiceNumber: string, p: Platform = platform()): Promise<void> {
  const db = await openDatabase(p);
  if (!db) return;
  const rows = await db.select("SELECT payload FROM sync_queue WHERE id = ? AND op_type = 'sale.final' AND status = 'failed'", [id]);
  if (rows.length === 0) return;
  const payload = { ...readJsonObject(rows[0].payload), resavedInvoiceNumber: invoiceNumber };
  await db.execute(
    "UPDATE sync_queue SET payload = ?, status = 'pending', retries = 0, error = NULL WHERE id = ? AND status = 'failed'",
    [JSON.stringify(payload), id],
  );
}

/** Takes an entry out of the queue, keeping a copy of it in the discard log first. */
export async function discardEntry(id: string, p: Platform = platform()): Promise<void> {
  const db = await openDatabase(p);
  if (!db) return;
  await db.execute(
    `INSERT OR REPLACE INTO discarded_queue_entries (id, op_type, payload, retries, error, created_at, discarded_at)
     SELECT id, op_type, payload, retries, error, created_at, ? FROM sync_queue WHERE id = ?`,
    [timeStamp(p), id],
  );
  await db.execute('DELETE FROM sync_queue WHERE id = ? AND id IN (SELECT id FROM discarded_queue_entries)', [id]);
  // A parked bill whose entry is discarded leaves the drafts list with it.
  await db.execute('DELETE FROM local_drafts WHERE queue_id = ? AND queue_id NOT IN (SELECT id FROM sync_queue)', [id]);
}

export async function recordServerInvoiceNumber(id: string, invoiceNumber: string, p: Platform = platform()): Promise<void> {
  const db = await openDatabase(p);
  if (!db) return;
  await db.execute('UPDATE sync_queue SET server_invoice_number = ? WHERE id = ?', [invoiceNumber, id]);
}

/** Without `retries` the stored count stays as it is. */
export async function setEntryStatus(id: string, status: QueueStatus, error: string | null = null, retries?: number,
  p: Platform = platform()): Promise<void> {
  const db = await openDatabase(p);
  if (!db) return;
  if (retries === undefined) {
    await db.execute('UPDATE sync_queue SET status = ?, error = ? WHERE id = ?', [status, error, id]);
  } else {
    await db.execute('UPDATE sync_queue SET status = ?, error = ?, retries = ? WHERE id = ?', [status, error, retries, id]);
  }
}

/** A temp id mapped again takes the new server id but keeps the time it was first mapped. */
export async function recordIdMapping(tempId: string, serverId: string, entityType = 'unknown', p: Platform = platform()): Promise<void> {
  if (!tempId || !serverId) return;
  const db = await openDatabase(p);
  if (!db) return;
  await db.execute(
    `INSERT INTO pending_id_map (temp_id, server_id, entity_type, created_at) VALUES (?, ?, ?, ?)
     ON CONFLICT (temp_id) DO UPDATE SET server_id = excluded.server_id, entity_type = excluded.entity_type`,
    [tempId, serverId, entityType || 'unknown', timeStamp(p)],
  );
}

/** Temp id to server id, for every workspace. */
export async function loadIdMap(p: Platform = platform()): Promise<Map<string, string>> {
  const db = await openDatabase(p);
  if (!db) return new Map();
  const rows = await db.select('SELECT temp_id, server_id FROM pending_id_map');
  return new Map(rows.map((row) => [String(row.temp_id), String(row.server_id)]));
}
