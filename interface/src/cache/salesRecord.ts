// This terminal's own record of its final sales, lines included, and of the credit notes it
// made against them, for the last 90 days. Returns of this terminal's bills read it when the
// service is out of reach: what is left to return of a line is what was sold less what its
// credit notes here took back.
import { platform } from '../platform';
import type { Platform, SqlRow } from '../platform';
import { readJsonObject } from './jsonObject';
import { openDatabase } from './localDatabase';
import { timeStamp } from './timeStamp';

export const SALES_RECORD_DAYS = 90;
const DAY_MS = 24 * 60 * 60 * 1000;

export interface RecordedDocument {
  orgId: string;
  moduleCode: string;
  /** The sale's invoice number, or the credit note's own number. */
  number: string;
  /** When it was made, as the terminal's time stamp. */
  at: string;
  payload: Record<string, unknown>;
}

function amountOf(payload: Record<string, unknown>): number {
  const total = Number(payload.grandTotal);
  return Number.isFinite(total) ? total : 0;
}

/** Rows of either table as documents; a row whose payload no longer reads is left out. */
function documentsOf(rows: readonly SqlRow[], numberColumn: string, atColumn: string): RecordedDocument[] {
  return rows.flatMap((row) => documentOf(row, numberColumn, atColumn) ?? []);
}

/** Records older than the kept days go whenever a new one is written. */
async function forgetOld(p: Platform): Promise<void> {
  const db = (await openDatabase(p))!;
  const oldest = timeStamp({ now: () => p.now() - SALES_RECORD_DAYS * DAY_MS });
  await db.execute('DELETE FROM final_sales_record WHERE sold_at < ?', [oldest]);
  await db.execute('DELETE FROM credit_notes_record WHERE created_at < ?', [oldest]);
}

/** A row of either record as a document; null when its payload cannot be read. */
function documentOf(row: Record<string, unknown> | undefined, numberColumn: string, atColumn: string): RecordedDocument | null {
  const payload = row ? readJsonObject(row.payload) : null;
  if (!row || !payload) return null;
  return { orgId: String(row.org_id), moduleCode: String(row.module_code), number: String(row[numberColumn]), at: String(row[atColumn]), payload };
}

/** Keeps a final sale; the same number again replaces it (a sale saved again after a lost answer). */
export async function recordFinalSale(sale: Omit<RecordedDocument, 'at'>, p: Platform = platform()): Promise<void> {
  const db = await openDatabase(p);
  if (!db) return;
  await db.execute(
    `INSERT INTO final_sales_record (org_id, module_code, invoice_number, sold_at, grand_total, payload) VALUES (?, ?, ?, ?, ?, ?)
     ON CONFLICT (org_id, invoice_number) DO UPDATE SET payload = excluded.payload, grand_total = excluded.grand_total`,
    [sale.orgId, sale.moduleCode, sale.number, timeStamp(p), amountOf(sale.payload), JSON.stringify(sale.payload)],
  );
  await forgetOld(p);
}

/** Keeps a credit note made against a sale; the same number again is the same note. */
export async function recordCreditNote(note: Omit<RecordedDocument, 'at'> & { invoiceNumber: string }, p: Platform = platform()): Promise<void> {
  const db = await openDatabase(p);
  if (!db) return;
  await db.execute(
    `INSERT INTO credit_notes_record (org_id, module_code, credit_note_number, invoice_number, created_at, grand_total, payload)
     VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (org_id, credit_note_number) DO NOTHING`,
    [note.orgId, note.moduleCode, note.number, note.invoiceNumber, timeStamp(p), amountOf(note.payload), JSON.stringify(note.payload)],
  );
  await forgetOld(p);
}

/** The store's sale under that invoice number, when this terminal made it within the kept days. */
export async function recordedSale(orgId: string, invoiceNumber: string, p: Platform = platform()): Promise<RecordedDocument | null> {
  const db = await openDatabase(p);
  if (!db) return null;
  const [row] = await db.select(
    'SELECT org_id, module_code, invoice_number, sold_at, payload FROM final_sales_record WHERE org_id = ? AND invoice_number = ?',
    [orgId, invoiceNumber],
  );
  return documentOf(row, 'invoice_number', 'sold_at');
}

/** The credit notes this terminal made against the sale, oldest first. */
export async function recordedCreditNotes(orgId: string, invoiceNumber: string, p: Platform = platform()): Promise<RecordedDocument[]> {
  const db = await openDatabase(p);
  if (!db) return [];
  const rows = await db.select(
    `SELECT org_id, module_code, credit_note_number, created_at, payload FROM credit_notes_record
     WHERE org_id = ? AND invoice_number = ? ORDER BY created_at, credit_note_number`,
    [orgId, invoiceNumber],
  );
  return documentsOf(rows, 'credit_note_number', 'created_at');
}

/** The store's credit note under its own number, when this terminal made it within the kept days. */
export async function recordedCreditNote(orgId: string, creditNoteNumber: string, p: Platform = platform()): Promise<RecordedDocument | null> {
  const db = await openDatabase(p);
  if (!db) return null;
  const [row] = await db.select(
    'SELECT org_id, module_code, credit_note_number, created_at, payload FROM credit_notes_record WHERE org_id = ? AND credit_note_number = ?',
    [orgId, creditNoteNumber],
  );
  return documentOf(row, 'credit_note_number', 'created_at');
}

/**
 * The store's final sales and credit notes this terminal made from `since` on (its time stamp),
 * each kind in the order made: what a shift opened then has issued so far.
 */
export async function recordedSince(orgId: string, since: string, p: Platform = platform()): Promise<{ sales: RecordedDocument[]; creditNotes: RecordedDocument[] }> {
  const db = await openDatabase(p);
  if (!db) return { sales: [], creditNotes: [] };
  const sales = await db.select(
    'SELECT org_id, module_code, invoice_number, sold_at, payload FROM final_sales_record WHERE org_id = ? AND sold_at >= ? ORDER BY sold_at, rowid',
    [orgId, since],
  );
  const creditNotes = await db.select(
    `SELECT org_id, module_code, credit_note_number, created_at, payload FROM credit_notes_record
     WHERE org_id = ? AND created_at >= ? ORDER BY created_at, rowid`,
    [orgId, since],
  );
  return { sales: documentsOf(sales, 'invoice_number', 'sold_at'), creditNotes: documentsOf(creditNotes, 'credit_note_number', 'created_at') };
}

/** Quantity taken back so far of each line of the sale (by line number, from 1), by these credit notes. */
export function returnedByLine(notes: readonly RecordedDocument[]): Map<number, number> {
  const returned = new Map<number, number>();
  for (const note of notes) {
    const items = Array.isArray(note.payload.items) ? note.payload.items : [];
    for (const item of items as Record<string, unknown>[]) {
      const lineNo = Number(item?.lineNo);
      const qty = Number(item?.qty);
      if (Number.isInteger(lineNo) && Number.isFinite(qty)) returned.set(lineNo, (returned.get(lineNo) ?? 0) + qty);
    }
  }
  return returned;
}

export interface RecordedEntry extends RecordedDocument {
  kind: 'invoice' | 'creditNote';
  /** A credit note's sale; empty for a sale. */
  invoiceNumber: string;
  grandTotal: number;
}

/** The store's sales and credit notes this terminal made, newest first, at most `limit`. */
export async function recordedEntries(orgId: string, limit: number, p: Platform = platform()): Promise<RecordedEntry[]> {
  const db = await openDatabase(p);
  if (!db) return [];
  const rows = await db.select(
    `SELECT 'invoice' AS kind, org_id, module_code, invoice_number AS number, sold_at AS at, '' AS invoice_number, grand_total, payload
       FROM final_sales_record WHERE org_id = ?
     UNION ALL
     SELECT 'creditNote', org_id, module_code, credit_note_number, created_at, invoice_number, grand_total, payload
       FROM credit_notes_record WHERE org_id = ?
     ORDER BY at DESC, number DESC LIMIT ?`,
    [orgId, orgId, limit],
  );
  return rows.flatMap((row) => {
    const document = documentOf(row, 'number', 'at');
    return document
      ? [{ ...document, kind: row.kind === 'creditNote' ? 'creditNote' as const : 'invoice' as const, invoiceNumber: String(row.invoice_number), grandTotal: Number(row.grand_total) || 0 }]
      : [];
  });
}
