// Drafts parked while offline. Each lives as a queued "sale.draft" entry plus a local_drafts
// row that shares its id, so the drafts dialog can list and reload it before the upload.
// A row missing beside a waiting entry (an interrupted save) is rebuilt before each listing.
import { platform } from '../platform';
import type { Platform, SqlValue } from '../platform';
import { readSession } from '../session/sessionStore';
import { openDatabase } from './localDatabase';
import {
  amountOf,
  draftListItemFromRow,
  localDraftFromPayload,
  resolvedDraft,
  type DraftListItem,
  type LocalDraftInput,
  type LocalDraftRow,
  type ResolvedDraft,
} from './localDraftMapping';
import { readJsonObject } from './jsonObject';
import { oneAtATime } from './oneAtATime';
import { timeStamp } from './timeStamp';

export * from './localDraftMapping';

export interface SavedLocalDraft {
  id: string;
  invoiceNumber: string;
  createdAt: string;
}

// The rebuild reads the queue and then writes rows; a delete or cleanup landing in between
// would see its row come back without a queue entry. These steps therefore never overlap.
const DRAFT_ROWS = 'local_drafts';

/** Saving again under the same id keeps where and when the draft was first parked, and its number. */
export async function saveLocalDraft(draft: LocalDraftInput, p: Platform = platform()): Promise<SavedLocalDraft | null> {
  const db = await openDatabase(p);
  if (!db) return null;
  const createdAt = timeStamp(p);
  await db.execute(
    `INSERT INTO local_drafts
       (id, queue_id, org_id, module_code, invoice_number, customer_name, customer_phone, grand_total, load_snapshot, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
     ON CONFLICT (id) DO UPDATE SET
       queue_id = excluded.queue_id,
       customer_name = excluded.customer_name,
       customer_phone = excluded.customer_phone,
       grand_total = excluded.grand_total,
       load_snapshot = excluded.load_snapshot`,
    [
      draft.id,
      draft.queueId,
      draft.orgId,
      draft.moduleCode,
      draft.invoiceNumber,
      draft.customerName ?? '',
      draft.customerPhone ?? '',
      amountOf(draft.grandTotal),
      JSON.stringify(draft.loadSnapshot ?? {}),
      createdAt,
    ],
  );
  return { id: draft.id, invoiceNumber: draft.invoiceNumber, createdAt };
}

const WAITING_SALE_DRAFTS =
  "SELECT id, payload FROM sync_queue WHERE op_type = 'sale.draft' AND status IN ('pending', 'failed') ORDER BY created_at";

/** Gives back the rows of waiting "sale.draft" entries of the workspace that have none. */
export async function rebuildLocalDrafts(orgId: string, moduleCode: string, p: Platform = platform()): Promise<void> {
  const db = await openDatabase(p);
  if (!db) return;
  await oneAtATime(DRAFT_ROWS, async () => {
    const entries = await db.select(WAITING_SALE_DRAFTS);
    const existing = new Set((await db.select('SELECT id FROM local_drafts')).map((row) => String(row.id)));
    for (const entry of entries) {
      const id = String(entry.id);
      const payload = readJsonObject(entry.payload);
      if (!payload || payload.orgId !== orgId || payload.moduleCode !== moduleCode || existing.has(id)) continue;
      await saveLocalDraft(localDraftFromPayload(payload, { id, queueId: id, orgId, moduleCode }, p.now()), p);
      existing.add(id);
    }
  });
}

/** The workspace's drafts, newest first; drafts parked in the same millisecond by order of saving. */
export async function listLocalDrafts(orgId: string, moduleCode: string, p: Platform = platform()): Promise<DraftListItem[]> {
  if (!orgId || !moduleCode) return [];
  const db = await openDatabase(p);
  if (!db) return [];
  await rebuildLocalDrafts(orgId, moduleCode, p);
  const rows = await db.select(
    `SELECT id, invoice_number, customer_name, customer_phone, grand_total, created_at
       FROM local_drafts WHERE org_id = ? AND module_code = ?
      ORDER BY created_at DESC, rowid DESC`,
    [orgId, moduleCode],
  );
  return rows.map((row) => draftListItemFromRow(row as unknown as LocalDraftRow));
}

export async function loadLocalDraft(id: string, p: Platform = platform()): Promise<ResolvedDraft | null> {
  if (!id) return null;
  const db = await openDatabase(p);
  if (!db) return null;
  const rows = await db.select(
    `SELECT id, invoice_number, customer_name, customer_phone, grand_total, created_at, load_snapshot
       FROM local_drafts WHERE id = ?`,
    [id],
  );
  if (rows.length === 0) return null;
  const row = rows[0];
  const snapshot = row.load_snapshot ? (readJsonObject(row.load_snapshot) ?? {}) : {};
  return resolvedDraft(draftListItemFromRow(row as unknown as LocalDraftRow), snapshot);
}

/** Removes the draft and its queued upload, whatever state that entry is in. */
export async function deleteLocalDraft(id: string, p: Platform = platform()): Promise<void> {
  if (!id) return;
  const db = await openDatabase(p);
  if (!db) return;
  await oneAtATime(DRAFT_ROWS, async () => {
    const rows = await db.select('SELECT queue_id FROM local_drafts WHERE id = ?', [id]);
    await db.execute('DELETE FROM local_drafts WHERE id = ?', [id]);
    const queueId = rows.length > 0 ? String(rows[0].queue_id ?? '') : '';
    if (queueId) await db.execute('DELETE FROM sync_queue WHERE id = ?', [queueId]);
  });
}

export interface DraftCleanup {
  id?: string | null;
  invoiceNumber?: string | null;
  /** The queued upload (and its row) of the copy that replaces the others: it stays. */
  keepQueueId?: string | null;
}

function distinctNonEmpty(values: unknown[]): string[] {
  return [...new Set(values.map((value) => String(value ?? '')).filter((value) => value !== ''))];
}

/**
 * A final bill (or the draft parked again) replaced a draft: the draft goes, with its queued
 * upload and every other waiting upload of a draft under the same number, so the service never
 * receives an older copy after the newer one.
 */
export async function cleanupDrafts({ id, invoiceNumber, keepQueueId }: DraftCleanup, p: Platform = platform()): Promise<void> {
  if (!id && !invoiceNumber) return;
  const db = await openDatabase(p);
  if (!db) return;
  const conditions: string[] = [];
  const values: SqlValue[] = [];
  if (id) {
    conditions.push('id = ?');
    values.push(id);
  }
  if (invoiceNumber) {
    conditions.push('invoice_number = ?');
    values.push(invoiceNumber);
  }
  let matching = `(${conditions.join(' OR ')})`;
  if (keepQueueId) {
    matching += ' AND queue_id IS NOT ?';
    values.push(keepQueueId);
  }
  await oneAtATime(DRAFT_ROWS, async () => {
    const drafts = await db.select(`SELECT id, queue_id, invoice_number FROM local_drafts WHERE ${matching}`, values);
    const queueIds = distinctNonEmpty(drafts.map((draft) => draft.queue_id));
    const invoiceNumbers = new Set(distinctNonEmpty([...drafts.map((draft) => draft.invoice_number), invoiceNumber]));
    await db.execute(`DELETE FROM local_drafts WHERE ${matching}`, values);
    for (const queueId of queueIds) {
      await db.execute("DELETE FROM sync_queue WHERE id = ? AND op_type = 'sale.draft'", [queueId]);
    }
    if (invoiceNumbers.size === 0) return;
    for (const entry of await db.select(WAITING_SALE_DRAFTS)) {
      const payload = readJsonObject(entry.payload);
      if (payload && entry.id !== keepQueueId && invoiceNumbers.has(String(payload.invoiceNumber ?? ''))) {
        await db.execute('DELETE FROM sync_queue WHERE id = ?', [entry.id]);
      }
    }
  });
}

/** The service holds the draft once its "sale.draft" entry is uploaded. */
export async function deleteDraftsOfQueueEntry(queueId: string, p: Platform = platform()): Promise<void> {
  if (!queueId) return;
  const db = await openDatabase(p);
  if (!db) return;
  await oneAtATime(DRAFT_ROWS, () => db.execute('DELETE FROM local_drafts WHERE queue_id = ?', [queueId]));
}

export interface SessionDrafts {
  fetchLocalDrafts(): Promise<DraftListItem[]>;
  resolveLocalDraft(id: string): Promise<ResolvedDraft | null>;
  deleteLocalDraft(id: string): Promise<void>;
}

/** The drafts dialog's view of the store: bound to the workspace of the session at each call. */
export function sessionDrafts(p: Platform = platform()): SessionDrafts {
  return {
    fetchLocalDrafts: () => {
      const { storeId, moduleCode } = readSession();
      return listLocalDrafts(storeId, moduleCode, p);
    },
    resolveLocalDraft: (id) => loadLocalDraft(id, p),
    deleteLocalDraft: (id) => deleteLocalDraft(id, p),
  };
}
