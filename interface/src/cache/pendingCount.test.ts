import { describe, expect, it } from 'vitest';
import { platformWithoutHost } from '../platform';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { openDatabase } from './localDatabase';
import { pendingCount } from './pendingCount';

const garment = { orgId: 'store-1', moduleCode: 'POS_GARMENT' };

async function queueWith(entries: [status: string, payload: string][]) {
  const p = createTestPlatform();
  const db = (await openDatabase(p))!;
  for (const [index, [status, payload]] of entries.entries()) {
    await db.execute(
      "INSERT INTO sync_queue (id, op_type, payload, status, created_at) VALUES (?, 'sale.final', ?, ?, '2026-01-01T00:00:00.000Z')",
      [`q-${index}`, payload, status],
    );
  }
  return p;
}

describe('pending count', () => {
  it('counts only pending entries whose payload names the workspace', async () => {
    const p = await queueWith([
      ['pending', JSON.stringify({ ...garment, invoiceNumber: 'INV-1' })],
      ['pending', JSON.stringify(garment)],
      ['failed', JSON.stringify(garment)],
      ['completed', JSON.stringify(garment)],
      ['pending', JSON.stringify({ orgId: 'store-1', moduleCode: 'POS_PHARMA' })],
      ['pending', JSON.stringify({ orgId: 'store-2', moduleCode: 'POS_GARMENT' })],
      ['pending', JSON.stringify({ orgId: 'store-1' })],
      ['pending', '{not json'],
      ['pending', 'null'],
      ['pending', '"store-1"'],
    ]);
    expect(await pendingCount('store-1', 'POS_GARMENT', p)).toBe(2);
    expect(await pendingCount('store-1', 'POS_PHARMA', p)).toBe(1);
    expect(await pendingCount('store-3', 'POS_GARMENT', p)).toBe(0);
  });

  it('is 0 without a workspace or outside the host', async () => {
    const p = await queueWith([['pending', JSON.stringify({ orgId: '', moduleCode: '' })]]);
    expect(await pendingCount('', '', p)).toBe(0);
    expect(await pendingCount('store-1', '', p)).toBe(0);
    expect(await pendingCount('store-1', 'POS_GARMENT', platformWithoutHost())).toBe(0);
  });
});
