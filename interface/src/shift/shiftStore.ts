// The terminal's shifts in the offline database: the open shift of a terminal and store, its
// cash movements and the Z report that closes it. Each write is one statement whose triggers
// queue its upload (and, for a Z report, close the shift), so a kill at any moment leaves the
// shift either open or closed by exactly one Z report, with its upload queued.
import { platform } from '../platform';
import type { Platform, SqlRow } from '../platform';
import { newQueueId } from '../cache/identifiers';
import { openDatabase, type LocalDatabase } from '../cache/localDatabase';
import { timeStamp } from '../cache/timeStamp';
import { countProblem } from './drawerCount';
import type { DrawerCount } from './drawerCount';
import type { CashMovement, CashMovementKind, ShiftCreditNote, ShiftSale } from './shiftRecords';
import type { ShiftActivity, ShiftReport } from './shiftReport';
import { zReportClosing, type ZReportClosing } from './zReportPayload';

export interface Shift {
  id: string;
  /** The store. */
  orgId: string;
  /** The workspace the shift was opened in; the opening's upload goes with that workspace's. */
  moduleCode: string;
  deviceId: string;
  cashierId: string;
  cashierName: string;
  openedAt: string;
  /** Paise. */
  openingFloat: number;
  closedAt: string | null;
  zNumber: number | null;
}

export interface ShiftOpening {
  orgId: string;
  moduleCode: string;
  deviceId: string;
  cashierId: string;
  cashierName: string;
  openingFloat: number;
}

export interface ZReportRecord extends ZReportClosing {
  deviceId: string;
  zNumber: number;
}

async function database(p: Platform): Promise<LocalDatabase> {
  const db = await openDatabase(p);
  if (!db) throw new Error('Local database is not available.');
  return db;
}

function shiftFromRow(row: SqlRow): Shift {
  return {
    id: String(row.id),
    orgId: String(row.org_id),
    moduleCode: String(row.module_code),
    deviceId: String(row.device_id),
    cashierId: String(row.cashier_id),
    cashierName: String(row.cashier_name),
    openedAt: String(row.opened_at),
    openingFloat: Number(row.opening_float),
    closedAt: row.closed_at === null ? null : String(row.closed_at),
    zNumber: row.z_number === null ? null : Number(row.z_number),
  };
}

function isWholePaise(amount: number): boolean {
  return Number.isSafeInteger(amount);
}

async function shiftById(db: LocalDatabase, id: string): Promise<Shift | null> {
  const [row] = await db.select('SELECT * FROM shifts WHERE id = ?', [id]);
  return row ? shiftFromRow(row) : null;
}

/** The terminal's open shift in the store: also one left open by a power cut or a crash. */
export async function openShiftOf(orgId: string, deviceId: string, p: Platform = platform()): Promise<Shift | null> {
  const db = await openDatabase(p);
  if (!db) return null;
  const [row] = await db.select('SELECT * FROM shifts WHERE org_id = ? AND device_id = ? AND closed_at IS NULL', [orgId, deviceId]);
  return row ? shiftFromRow(row) : null;
}

export async function openShift(opening: ShiftOpening, p: Platform = platform()): Promise<Shift> {
  if (!isWholePaise(opening.openingFloat) || opening.openingFloat < 0) throw new Error('Enter the opening cash as an amount of 0 or more.');
  const db = await database(p);
  const id = newQueueId(p);
  try {
    await db.execute(
      `INSERT INTO shifts (id, org_id, module_code, device_id, cashier_id, cashier_name, opened_at, opening_float, queue_id)
        VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      [id, opening.orgId, opening.moduleCode, opening.deviceId, opening.cashierId, opening.cashierName, timeStamp(p),
        opening.openingFloat, newQueueId(p)],
    );
  } catch (failure) {
    if (await openShiftOf(opening.orgId, opening.deviceId, p)) throw new Error('A shift is already open on this terminal.');
    throw failure;
  }
  return (await shiftById(db, id))!;
}

export interface CashMovementEntry {
  shiftId: string;
  /** The workspace the movement is made in; its upload goes with that workspace's. */
  moduleCode: string;
  kind: CashMovementKind;
  /** Paise, above 0. */
  amount: number;
  reason: string;
}

export async function recordCashMovement(entry: CashMovementEntry, p: Platform = platform()): Promise<CashMovement> {
  const reason = entry.reason.trim();
  if (!isWholePaise(entry.amount) || entry.amount <= 0) throw new Error('Enter an amount above 0.');
  if (!reason) throw new Error('Enter the reason.');
  const db = await database(p);
  const createdAt = timeStamp(p);
  // Written only while the shift is open: a closed shift's figures are final.
  const [changed] = await db.execute(
    `INSERT INTO cash_movements (id, shift_id, module_code, kind, amount, reason, created_at, queue_id)
      SELECT ?, id, ?, ?, ?, ?, ?, ? FROM shifts WHERE id = ? AND closed_at IS NULL`,
    [newQueueId(p), entry.moduleCode, entry.kind, entry.amount, reason, createdAt, newQueueId(p), entry.shiftId],
  );
  if (changed === 0) throw new Error('This shift is closed.');
  return { kind: entry.kind, amount: entry.amount, reason, createdAt };
}

export async function cashMovementsOf(shiftId: string, p: Platform = platform()): Promise<CashMovement[]> {
  const db = await database(p);
  const rows = await db.select('SELECT kind, amount, reason, created_at FROM cash_movements WHERE shift_id = ? ORDER BY created_at, rowid', [shiftId]);
  return rows.map((row) => ({ kind: row.kind === 'in' ? 'in' : 'out', amount: Number(row.amount), reason: String(row.reason), createdAt: String(row.created_at) }));
}

/** The bills and credit notes of the shift come from the terminal's record of its documents. */
export interface ShiftDocuments {
  sales: readonly ShiftSale[];
  creditNotes: readonly ShiftCreditNote[];
}

export async function shiftActivityOf(shift: Shift, documents: ShiftDocuments, p: Platform = platform()): Promise<ShiftActivity> {
  return { float: shift.openingFloat, ...documents, cashMovements: await cashMovementsOf(shift.id, p) };
}

function zReportFromRow(row: SqlRow): ZReportRecord {
  return { ...(JSON.parse(String(row.payload)) as ZReportClosing), deviceId: String(row.device_id), zNumber: Number(row.z_number) };
}

export async function zReportOf(shiftId: string, p: Platform = platform()): Promise<ZReportRecord | null> {
  const db = await database(p);
  const [row] = await db.select('SELECT device_id, z_number, payload FROM z_reports WHERE shift_id = ?', [shiftId]);
  return row ? zReportFromRow(row) : null;
}

/**
 * Closes the shift with its Z report, the next number of the terminal in the store, made in the
 * workspace `moduleCode`. Asked again for a shift already closed (an answer lost to a crash), it
 * gives the Z report made then.
 */
export async function makeZReport(shift: Shift, moduleCode: string, report: ShiftReport, count: DrawerCount, differenceReason: string,
  p: Platform = platform()): Promise<ZReportRecord> {
  const problem = countProblem(count);
  if (problem) throw new Error(problem);
  const db = await database(p);
  if (report.float !== shift.openingFloat) throw new Error('The report is not of this shift.');
  const heading = {
    orgId: shift.orgId, moduleCode, shiftId: shift.id, openedAt: shift.openedAt,
    cashierName: shift.cashierName, openingFloat: shift.openingFloat,
  };
  const closing = zReportClosing(heading, report, count, differenceReason, timeStamp(p));
  await db.execute(
    `INSERT INTO z_reports (shift_id, org_id, device_id, z_number, closed_at, payload, queue_id)
      SELECT id, org_id, device_id,
        (SELECT COALESCE(MAX(z_number), 0) + 1 FROM z_reports WHERE org_id = shifts.org_id AND device_id = shifts.device_id),
        ?, ?, ? FROM shifts WHERE id = ? AND closed_at IS NULL`,
    [closing.closedAt, JSON.stringify(closing), newQueueId(p), shift.id],
  );
  const made = await zReportOf(shift.id, p);
  if (!made) throw new Error('This shift is not on this terminal.');
  return made;
}
