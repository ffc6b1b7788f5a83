import { describe, expect, it } from 'vitest';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { upsertProducts } from './catalogue';
import { openDatabase } from './localDatabase';
import { BARCODE_LOOKUP, productsWithBarcode } from './productByBarcode';

describe('products by scanned barcode', () => {
  it('finds only the exact barcode, by name, through the barcode index', async () => {
    const p = createTestPlatform();
    const products = Array.from({ length: 300 }, (_, i) => ({ id: `v${i}`, name: `Item ${1000 - i}`, barcode: `89${1000 + (i % 150)}` }));
    await upsertProducts(products, 'store-1', 'POS_GARMENT', p);
    await upsertProducts([{ id: 'other', name: 'Elsewhere', barcode: '891010' }], 'store-2', 'POS_GARMENT', p);

    expect((await productsWithBarcode('store-1', 'POS_GARMENT', ' 891010 ', p)).map((record) => record.id)).toEqual(['v160', 'v10']);
    expect(await productsWithBarcode('store-1', 'POS_GARMENT', '8910', p)).toEqual([]);
    const plan = await (await openDatabase(p))!.select(`EXPLAIN QUERY PLAN ${BARCODE_LOOKUP}`, ['store-1', 'POS_GARMENT', '891010']);
    expect(plan.map((step) => String(step.detail)).join(' | ')).toMatch(/idx_products_lookup \(org_id=\? AND module_code=\? AND barcode=\?\)/);
  });
});
