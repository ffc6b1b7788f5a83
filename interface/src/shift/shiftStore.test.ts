import { beforeEach, describe, expect, it } from 'vitest';
import type { Platform, SqlService } from '../platform';
import { forgetOpenedDatabases, openDatabase } from '../cache/localDatabase';
import { createSqlStandIn } from '../platform/testing/sqlStandIn';
import { localServiceForSuite } from '../platform/testing/localService';
import { createTestPlatform, TEST_NOW } from '../platform/testing/testPlatform';
import { getOrCreateDeviceId } from '../session/sessionStore';
import { clientFor, demoTokens, freshSession, signInWithWorkspace } from '../session/testing/serviceSession';
import { runUpload } from '../sync/uploadRun';
import { cashMovementsOf, makeZReport, openShift, openShiftOf, recordCashMovement, shiftActivityOf, type Shift, type ShiftOpening } from './shiftStore';
import { shiftReport } from './shiftReport';

const opening: ShiftOpening = { orgId: '1', moduleCode: 'POS_GARMENT', deviceId: 'till-1', cashierId: '7', cashierName: 'Asha', openingFloat: 200000 };

/** A platform over the given file whose clock moves on a second at each reading. */
function terminal(sql: SqlService = createSqlStandIn(), randomUuid?: () => string): Platform {
  let now = TEST_NOW;
  return createTestPlatform({ sql, now: () => (now += 1000), ...(randomUuid ? { randomUuid } : {}) });
}

async function queued(p: Platform) {
  return (await openDatabase(p))!.select('SELECT op_type, payload FROM sync_queue ORDER BY created_at, rowid');
}

async function closeWithCount(shift: Shift, p: Platform) {
  const report = shiftReport(await shiftActivityOf(shift, { sales: [], creditNotes: [] }, p));
  return makeZReport(shift, shift.moduleCode, report, { note500: 3, coin10: 9 }, 'Change short', p);
}

describe('shift store', () => {
  beforeEach(() => forgetOpenedDatabases());

  it('keeps one open shift per terminal and store, found open again after a power cut', async () => {
    const sql = createSqlStandIn();
    const p = terminal(sql);
    const shift = await openShift(opening, p);
    expect(shift).toMatchObject({ ...opening, closedAt: null, zNumber: null });
    await expect(openShift({ ...opening, openingFloat: 100 }, p)).rejects.toThrow('A shift is already open on this terminal.');
    const otherStore = await openShift({ ...opening, orgId: '2' }, p);
    expect(otherStore.id).not.toBe(shift.id);
    await expect(openShift({ ...opening, deviceId: 'till-2', openingFloat: -1 }, p)).rejects.toThrow('Enter the opening cash');

    // The program starts again over the same file.
    await sql.close('sqlite:tavorin_offline.db');
    forgetOpenedDatabases();
    expect(await openShiftOf('1', 'till-1', terminal(sql))).toEqual(shift);
    expect(await openShiftOf('1', 'till-2', terminal(sql))).toBeNull();
  });

  it('records cash in and out while the shift is open, and nothing once it is closed', async () => {
    const p = terminal();
    const shift = await openShift(opening, p);
    await recordCashMovement({ shiftId: shift.id, moduleCode: 'POS_GARMENT', kind: 'out', amount: 50000, reason: '  Tea and courier ' }, p);
    // The cashier went on in another module of the store: the shift is the same.
    await recordCashMovement({ shiftId: shift.id, moduleCode: 'POS_PHARMA', kind: 'in', amount: 100000, reason: 'Change from the bank' }, p);
    await expect(recordCashMovement({ shiftId: shift.id, moduleCode: 'POS_GARMENT', kind: 'in', amount: 0, reason: 'x' }, p)).rejects.toThrow('Enter an amount above 0.');
    await expect(recordCashMovement({ shiftId: shift.id, moduleCode: 'POS_GARMENT', kind: 'in', amount: 100, reason: ' ' }, p)).rejects.toThrow('Enter the reason.');
    expect((await cashMovementsOf(shift.id, p)).map(({ kind, amount, reason }) => [kind, amount, reason])).toEqual([
      ['out', 50000, 'Tea and courier'], ['in', 100000, 'Change from the bank'],
    ]);

    const z = await closeWithCount(shift, p);
    // ₹2,000 + ₹1,000 in − ₹500 out = ₹2,500 expected; ₹1,590 counted.
    expect(z).toMatchObject({ zNumber: 1, expectedCash: 250000, countedCash: 159000, difference: -91000, differenceReason: 'Change short' });
    await expect(recordCashMovement({ shiftId: shift.id, moduleCode: 'POS_GARMENT', kind: 'out', amount: 100, reason: 'Late' }, p)).rejects.toThrow('This shift is closed.');
    expect(await openShiftOf('1', 'till-1', p)).toBeNull();
    expect((await queued(p)).map((row) => [row.op_type, JSON.parse(String(row.payload)).moduleCode])).toEqual([
      ['shift.open', 'POS_GARMENT'], ['shift.cashMovement', 'POS_GARMENT'], ['shift.cashMovement', 'POS_PHARMA'], ['shift.zReport', 'POS_GARMENT'],
    ]);
  });

  it('numbers Z reports per store and terminal, and makes one per shift however often it is asked', async () => {
    const p = terminal();
    const first = await openShift(opening, p);
    const z1 = await closeWithCount(first, p);
    // Asked again, as after a crash that lost the answer: the same report, made once.
    expect(await closeWithCount(first, p)).toEqual(z1);
    expect(z1.zNumber).toBe(1);
    expect((await closeWithCount(await openShift(opening, p), p)).zNumber).toBe(2);
    expect((await closeWithCount(await openShift({ ...opening, deviceId: 'till-2' }, p), p)).zNumber).toBe(1);
    expect((await closeWithCount(await openShift({ ...opening, orgId: '2' }, p), p)).zNumber).toBe(1);
    const zRows = (await queued(p)).filter((row) => row.op_type === 'shift.zReport').map((row) => JSON.parse(String(row.payload)));
    expect(zRows.map((row) => [row.orgId, row.zNumber])).toEqual([['1', 1], ['1', 2], ['1', 1], ['2', 1]]);
  });

  it('leaves the shift open and no Z report when making it fails part-way', async () => {
    const sql = createSqlStandIn();
    const shift = await openShift(opening, terminal(sql));
    const [{ queue_id: openingEntry }] = await (await openDatabase(terminal(sql)))!.select('SELECT queue_id FROM shifts');
    // The Z report's queue entry collides with the opening's, so the statement fails after the
    // Z report row and the closing of the shift were written: as a kill at that moment would.
    const p = terminal(sql, () => String(openingEntry));
    await expect(closeWithCount(shift, p)).rejects.toThrow(/UNIQUE/);
    expect(await openShiftOf('1', 'till-1', p)).toEqual(shift);
    const db = (await openDatabase(p))!;
    expect(await db.select('SELECT COUNT(*) AS n FROM z_reports')).toEqual([{ n: 0 }]);
    expect((await queued(p)).map((row) => row.op_type)).toEqual(['shift.open']);
  });
});

describe('a shift uploaded to the local billing service', () => {
  const service = localServiceForSuite();

  it('reaches the service once, Z report and all', async () => {
    await freshSession();
    const { storeId, moduleCode } = await signInWithWorkspace(service.baseUrl);
    const deviceId = getOrCreateDeviceId();
    const { client } = clientFor(service.baseUrl);
    await client.post('/desktop/register-device', { deviceId, deviceType: 'DESKTOP_TERMINAL' });
    const p = terminal();
    const shift = await openShift({ ...opening, orgId: storeId, moduleCode, deviceId }, p);
    await recordCashMovement({ shiftId: shift.id, moduleCode, kind: 'out', amount: 50000, reason: 'Tea' }, p);
    const z = await closeWithCount(shift, p);

    expect(await runUpload(p, () => client)).toMatchObject({ processed: 3, failed: 0, remaining: 0 });
    expect(await runUpload(p, () => client)).toMatchObject({ processed: 0, failed: 0 });

    const owner = await demoTokens(service.baseUrl, 'owner@demo.tavorin.test');
    const day = new Date(Date.parse(shift.openedAt) + 330 * 60_000).toISOString().slice(0, 10);
    const listed = await fetch(`${service.baseUrl}/shifts/z-reports?day=${day}`, {
      headers: { authorization: `Bearer ${owner.accessToken}`, 'x-active-store-id': storeId, 'x-active-module-code': moduleCode },
    });
    const reports = ((await listed.json()) as { data: Record<string, unknown>[] }).data.filter((report) => report.shiftId === shift.id);
    expect(reports).toHaveLength(1);
    expect(reports[0]).toMatchObject({ zNumber: z.zNumber, deviceId, expectedCash: 150000, countedCash: 159000, difference: 9000 });
  });
});
