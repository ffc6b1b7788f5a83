import { describe, expect, it } from 'vitest';
import { platformWithoutHost } from '../platform';
import type { Platform } from '../platform';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { attributeScan } from './attributeScan';
import {
  adjustStock, cacheCounts, searchCustomers, searchProducts, upsertCustomer, upsertCustomers, upsertProduct, upsertProducts,
} from './catalogue';
import { beginCatalogueReplacement, noteDownloadedRows, pruneRowsNotDownloaded } from './catalogueReplacement';
import { customerRow, productRow } from './catalogueRows';
import { openDatabase } from './localDatabase';
import {
  deltaStart, markDeltaApplied, markFullDownloadComplete, markFullDownloadStarted, workspaceSyncState,
} from './workspaceSyncState';

const garment = { orgId: 'store-1', moduleCode: 'POS_GARMENT' };
const pharma = { orgId: 'store-1', moduleCode: 'POS_PHARMA' };

async function rows(p: Platform, statement: string, values: (string | number)[] = []) {
  return (await openDatabase(p))!.select(statement, values);
}

function product(id: string, fields: Record<string, unknown> = {}) {
  return { id, variantId: `v-${id}`, productId: `p-${id}`, name: `Item ${id}`, barcode: `B${id}`, ...fields };
}

describe('service records as cached rows', () => {
  it.each([
    ['both keys fall back to the id', { id: 7 }, { variant_id: '7', product_id: '7' }],
    ['variant and product ids win over the id', { id: 'x', variantId: 'v', productId: 'p' }, { variant_id: 'v', product_id: 'p' }],
    ['empty variant id falls back', { id: 'x', variantId: '' }, { variant_id: 'x' }],
    ['a zero rate falls through to the sale price', { id: 'x', rate: 0, salePrice: 120 }, { rate: 120 }],
    ['rate without sale price', { id: 'x', rate: '99.5' }, { rate: 99.5 }],
    ['neither rate nor sale price', { id: 'x' }, { rate: 0, mrp: 0, stock: 0, tax_rate: 0 }],
    ['unreadable numbers are 0', { id: 'x', mrp: 'n/a', stock: 'many' }, { mrp: 0, stock: 0 }],
    ['GST percent before tax rate', { id: 'x', gstPercent: 12, taxRate: 5 }, { tax_rate: 12 }],
    ['tax rate when no GST percent', { id: 'x', gstPercent: '', taxRate: 5 }, { tax_rate: 5 }],
    ['texts default to empty', { id: 'x', hsn: 6109 }, { barcode: '', name: '', brand: '', hsn: '6109', server_updated_at: '' }],
    ['module data absent', { id: 'x' }, { module_data: '{}' }],
    ['module data kept as JSON', { id: 'x', moduleData: { designNo: 'D1' } }, { module_data: '{"designNo":"D1"}' }],
  ])('product: %s', (_case, record, expected) => {
    expect(productRow(record, garment.orgId, garment.moduleCode)).toMatchObject({ ...expected, org_id: 'store-1', module_code: 'POS_GARMENT' });
  });

  it('keeps the whole record as its payload, also when it arrives as JSON text', () => {
    const text = '{"id":"x","variants":[{"stock":4}],"extra":true}';
    expect(productRow(text, 's', 'm')).toMatchObject({ variant_id: 'x', payload: text });
    expect(JSON.parse(productRow({ id: 'x', variants: [{ stock: 4 }] }, 's', 'm').payload)).toEqual({ id: 'x', variants: [{ stock: 4 }] });
  });

  it('caches a customer without a type as retail', () => {
    expect(customerRow({ id: 'c1', name: 'Asha', phone: '98450' }, 's', 'm')).toMatchObject({
      id: 'c1', name: 'Asha', phone: '98450', email: '', gstin: '', customer_type: 'retail',
    });
    expect(customerRow({ id: 'c2', customerType: 'business' }, 's', 'm').customer_type).toBe('business');
  });
});

describe('writing the catalogue', () => {
  it('moves a variant to the workspace of a bulk upsert, while a single upsert keeps its workspace and update time', async () => {
    const p = createTestPlatform();
    const first = product('1', { serverUpdatedAt: '2026-01-01T00:00:00.000Z', rate: 100 });
    expect(await upsertProducts([first], garment.orgId, garment.moduleCode, p)).toBe(1);
    expect(await upsertProducts([{ ...first, serverUpdatedAt: '2026-02-01T00:00:00.000Z' }], pharma.orgId, pharma.moduleCode, p)).toBe(1);
    expect(await rows(p, 'SELECT module_code, server_updated_at FROM products')).toEqual([
      { module_code: 'POS_PHARMA', server_updated_at: '2026-02-01T00:00:00.000Z' },
    ]);

    const quickAdded = { ...first, rate: 150, serverUpdatedAt: '' };
    expect(await upsertProduct(quickAdded, garment.orgId, garment.moduleCode, p)).toBe(quickAdded);
    expect(await rows(p, 'SELECT module_code, server_updated_at, rate FROM products')).toEqual([
      { module_code: 'POS_PHARMA', server_updated_at: '2026-02-01T00:00:00.000Z', rate: 150 },
    ]);
  });

  it('counts every record given and writes a list (a downloaded page) whole or not at all', async () => {
    const p = createTestPlatform();
    expect(await upsertCustomers([{ id: 'c1' }, { id: 'c1', name: 'Again' }], garment.orgId, garment.moduleCode, p)).toBe(2);
    expect(await upsertCustomer({ id: 'c2' }, garment.orgId, garment.moduleCode, p)).toBe(1);
    expect(await rows(p, 'SELECT id, name FROM customers ORDER BY id')).toEqual([{ id: 'c1', name: 'Again' }, { id: 'c2', name: '' }]);
    await upsertProducts([product('1'), product('2')], garment.orgId, garment.moduleCode, p);
    // A product with no id at all cannot be keyed: the engine refuses it, the error reaches the
    // caller, and nothing of that list is written.
    await expect(upsertProducts([product('1', { name: 'Renamed' }), { name: 'No id' }, product('3')], garment.orgId, garment.moduleCode, p))
      .rejects.toThrow('row 2');
    expect(await rows(p, 'SELECT variant_id, name FROM products ORDER BY variant_id')).toEqual([
      { variant_id: 'v-1', name: 'Item 1' }, { variant_id: 'v-2', name: 'Item 2' },
    ]);
  });

  it('keeps the sync state of each workspace apart', async () => {
    const p = createTestPlatform();
    const never = { lastBootstrapAt: '', lastSyncAt: '', needsFullDownload: true };
    expect(await workspaceSyncState(garment.orgId, garment.moduleCode, p)).toEqual(never);
    // A delta never gives a workspace that was not fully downloaded a starting time.
    await markDeltaApplied(garment.orgId, garment.moduleCode, '2026-03-01T09:00:00.000Z', p);
    expect(await deltaStart(garment.orgId, garment.moduleCode, p)).toBe('');

    await markFullDownloadComplete(garment.orgId, garment.moduleCode, '2026-03-01T10:00:00.000Z', p);
    await markDeltaApplied(garment.orgId, garment.moduleCode, '2026-03-01T11:00:00.000Z', p);
    expect(await workspaceSyncState(garment.orgId, garment.moduleCode, p)).toEqual({
      lastBootstrapAt: '2026-03-01T10:00:00.000Z', lastSyncAt: '2026-03-01T11:00:00.000Z', needsFullDownload: false,
    });
    expect(await deltaStart(garment.orgId, garment.moduleCode, p)).toBe('2026-03-01T11:00:00.000Z');
    expect(await deltaStart(pharma.orgId, pharma.moduleCode, p)).toBe('');

    // A full download that starts and never completes leaves the times and asks for a full one.
    await markFullDownloadStarted(garment.orgId, garment.moduleCode, p);
    expect(await workspaceSyncState(garment.orgId, garment.moduleCode, p)).toMatchObject({
      lastBootstrapAt: '2026-03-01T10:00:00.000Z', needsFullDownload: true,
    });
    expect(await deltaStart(garment.orgId, garment.moduleCode, p)).toBe('');
  });

  it('replaces a workspace\'s catalogue only once every page is in, leaving everything else', async () => {
    const p = createTestPlatform();
    await upsertProducts([product('1'), product('2'), { id: 'temp-var-1-abc', name: 'Made offline' }], garment.orgId, garment.moduleCode, p);
    await upsertCustomers([{ id: 'c1' }, { id: 'c2' }], garment.orgId, garment.moduleCode, p);
    await upsertProducts([product('9')], pharma.orgId, pharma.moduleCode, p);
    const db = (await openDatabase(p))!;
    await db.execute("INSERT INTO sync_queue (id, op_type, payload, created_at) VALUES ('q1', 'sale.final', '{}', 'now')");

    await beginCatalogueReplacement(garment.orgId, garment.moduleCode, p);
    const page = [product('2', { name: 'Renamed' }), product('3')];
    await noteDownloadedRows('product', page, garment.orgId, garment.moduleCode, p);
    await upsertProducts(page, garment.orgId, garment.moduleCode, p);
    await noteDownloadedRows('customer', [{ id: 'c2' }], garment.orgId, garment.moduleCode, p);
    await upsertCustomers([{ id: 'c2' }], garment.orgId, garment.moduleCode, p);
    // Until the download completes the old rows are still there to search.
    expect((await searchProducts(garment.orgId, garment.moduleCode, 'Item', undefined, p)).map((record) => record.id)).toEqual(['1', '3']);

    await pruneRowsNotDownloaded(garment.orgId, garment.moduleCode, p);
    expect(await rows(p, 'SELECT variant_id, name FROM products ORDER BY variant_id')).toEqual([
      { variant_id: 'temp-var-1-abc', name: 'Made offline' }, { variant_id: 'v-2', name: 'Renamed' },
      { variant_id: 'v-3', name: 'Item 3' }, { variant_id: 'v-9', name: 'Item 9' },
    ]);
    expect(await rows(p, 'SELECT id FROM customers')).toEqual([{ id: 'c2' }]);
    expect(await rows(p, 'SELECT (SELECT COUNT(*) FROM sync_queue) AS queue, (SELECT COUNT(*) FROM catalogue_download_seen) AS seen'))
      .toEqual([{ queue: 1, seen: 0 }]);
  });
});

describe('searching the catalogue', () => {
  async function shop() {
    const p = createTestPlatform();
    await upsertProducts([
      product('1', { name: 'T-Shirt', brand: 'Peacock' }),
      product('2', { name: 'SHIRT' }),
      product('3', { name: 'shirt collar' }),
      product('4', { name: 'Kurta', category: 'Shirting' }),
      product('5', { name: 'Saree', barcode: '8901234' }),
      product('6', { name: 'Discount 10%' }),
      product('7', { name: 'Discount 100' }),
    ], garment.orgId, garment.moduleCode, p);
    await upsertProducts([product('9', { name: 'Shirt elsewhere' })], pharma.orgId, pharma.moduleCode, p);
    await upsertCustomers([
      { id: 'c1', name: 'Ravi Kumar', phone: '9845012345' },
      { id: 'c2', name: 'Asha', phone: '9900011111' },
    ], garment.orgId, garment.moduleCode, p);
    return p;
  }
  const names = (records: Record<string, unknown>[]) => records.map((record) => record.name);

  it('matches barcode, name, brand or category in the workspace, upper-case names first', async () => {
    const p = await shop();
    expect(names(await searchProducts(garment.orgId, garment.moduleCode, ' shirt ', undefined, p)))
      .toEqual(['Kurta', 'SHIRT', 'T-Shirt', 'shirt collar']);
    expect(names(await searchProducts(garment.orgId, garment.moduleCode, 'peacock', undefined, p))).toEqual(['T-Shirt']);
    expect(names(await searchProducts(garment.orgId, garment.moduleCode, '1234', undefined, p))).toEqual(['Saree']);
    expect(names(await searchProducts(garment.orgId, garment.moduleCode, 'shirt', 2, p))).toEqual(['Kurta', 'SHIRT']);
    // The cashier's % is SQLite's wildcard, as the terminal has always searched.
    expect(names(await searchProducts(garment.orgId, garment.moduleCode, '10%', undefined, p))).toEqual(['Discount 10%', 'Discount 100']);
  });

  it('gives the cached records back whole', async () => {
    const p = await shop();
    const [found] = await searchProducts(garment.orgId, garment.moduleCode, 'Peacock', undefined, p);
    expect(found).toEqual(product('1', { name: 'T-Shirt', brand: 'Peacock' }));
  });

  it('finds customers by name or phone', async () => {
    const p = await shop();
    expect(names(await searchCustomers(garment.orgId, garment.moduleCode, '98450', undefined, p))).toEqual(['Ravi Kumar']);
    expect(names(await searchCustomers(garment.orgId, garment.moduleCode, 'a', undefined, p))).toEqual(['Asha', 'Ravi Kumar']);
    expect(await searchCustomers(pharma.orgId, pharma.moduleCode, 'a', undefined, p)).toEqual([]);
  });

  it('gives nothing for a query of spaces only', async () => {
    const p = await shop();
    expect(await searchProducts(garment.orgId, garment.moduleCode, '   ', undefined, p)).toEqual([]);
    expect(await searchCustomers(garment.orgId, garment.moduleCode, '', undefined, p)).toEqual([]);
  });
});

describe('stock after an offline sale', () => {
  it('never goes below 0 and keeps the payload and its first variant in step', async () => {
    const p = createTestPlatform();
    await upsertProducts([product('1', { stock: 3, variants: [{ id: 'v-1', stock: 3 }, { id: 'v-x', stock: 9 }] })], garment.orgId, garment.moduleCode, p);
    await adjustStock('v-1', 5, p);
    const [row] = await rows(p, 'SELECT stock, payload FROM products');
    expect(row.stock).toBe(0);
    expect(JSON.parse(String(row.payload))).toMatchObject({ stock: 0, variants: [{ id: 'v-1', stock: 0 }, { id: 'v-x', stock: 9 }] });
  });

  it('loses no decrement when sales of one variant overlap, and ignores unknown variants', async () => {
    const p = createTestPlatform();
    await upsertProducts([product('1', { stock: 20 }), product('2', { stock: 5 })], garment.orgId, garment.moduleCode, p);
    await Promise.all([...Array(6)].map(() => adjustStock('v-1', 2, p)));
    await adjustStock('v-unknown', 1, p);
    await adjustStock('', 1, p);
    expect(await rows(p, 'SELECT variant_id, stock FROM products ORDER BY variant_id')).toEqual([
      { variant_id: 'v-1', stock: 8 },
      { variant_id: 'v-2', stock: 5 },
    ]);
  });
});

describe('attribute scan', () => {
  it('collects trimmed values without duplicates, designs where no design number, and sorted custom fields', async () => {
    const p = createTestPlatform();
    await upsertProducts([
      product('1', { name: 'Kurta ', brand: ' Zeel', size: 'M', color: 'Red', hsn: '6109', moduleData: { designNo: 'D-2', design: 'ignored', fabric: 'silk', sizes: ['XL', ' M', ''] } }),
      product('2', { name: 'Kurta', brand: 'apex', unit: 'pcs', moduleData: { designNo: '', design: 'Paisley', fabric: 'Cotton' } }),
      product('3', { name: 'Saree', category: 'Ethnic', moduleData: { design: ' Bandhani ', fabric: ' silk', weight: 2.5 } }),
    ], garment.orgId, garment.moduleCode, p);
    await (await openDatabase(p))!.execute("UPDATE products SET module_data = 'not json' WHERE variant_id = 'v-3'");
    await upsertProducts([product('9', { brand: 'Elsewhere' })], pharma.orgId, pharma.moduleCode, p);

    expect(await attributeScan(garment.orgId, garment.moduleCode, undefined, p)).toEqual({
      brands: ['apex', 'Zeel'],
      categories: ['Ethnic'],
      units: ['pcs'],
      nameOptions: ['Kurta', 'Saree'],
      hsnOptions: ['6109'],
      designOptions: ['D-2', 'Paisley'],
      sizeMasterOptions: ['M'],
      colorMasterOptions: ['Red'],
      customFieldSuggestions: {
        designNo: ['D-2'],
        design: ['ignored', 'Paisley'],
        fabric: ['Cotton', 'silk'],
        sizes: ['M', 'XL'],
      },
    });
  });

  it('gives empty lists without a workspace', async () => {
    const p = createTestPlatform();
    await upsertProducts([product('1', { brand: 'Zeel' })], garment.orgId, garment.moduleCode, p);
    expect((await attributeScan('', garment.moduleCode, undefined, p)).brands).toEqual([]);
  });
});

describe('cache counts', () => {
  it('counts the workspace and reads the sync times when scoped', async () => {
    const p = createTestPlatform();
    await upsertProducts([product('1'), product('2')], garment.orgId, garment.moduleCode, p);
    await upsertCustomers([{ id: 'c1' }], garment.orgId, garment.moduleCode, p);
    await markFullDownloadComplete(garment.orgId, garment.moduleCode, '2026-03-01T10:05:00.000Z', p);
    await (await openDatabase(p))!.execute(
      "INSERT INTO sync_queue (id, op_type, payload, created_at) VALUES ('q1', 'customer.create', ?, 'now')", [JSON.stringify(garment)]);
    expect(await cacheCounts(garment.orgId, garment.moduleCode, p)).toEqual({
      available: true, productCount: 2, customerCount: 1, pendingQueueCount: 1,
      lastSyncAt: '2026-03-01T10:05:00.000Z', lastBootstrapAt: '2026-03-01T10:05:00.000Z', scoped: true,
    });
    expect(await cacheCounts(garment.orgId, null, p)).toEqual({
      available: true, productCount: 0, customerCount: 0, pendingQueueCount: 0, lastSyncAt: '', lastBootstrapAt: '', scoped: false,
    });
  });
});

describe('without the desktop host', () => {
  it('answers as an empty cache and writes nothing', async () => {
    const p = platformWithoutHost();
    expect(await upsertProducts([product('1')], garment.orgId, garment.moduleCode, p)).toBe(0);
    expect(await upsertCustomers([{ id: 'c1' }], garment.orgId, garment.moduleCode, p)).toBe(0);
    expect(await upsertCustomer({ id: 'c1' }, garment.orgId, garment.moduleCode, p)).toBe(0);
    expect(await upsertProduct(product('1'), garment.orgId, garment.moduleCode, p)).toBeNull();
    await markFullDownloadStarted(garment.orgId, garment.moduleCode, p);
    await noteDownloadedRows('product', [product('1')], garment.orgId, garment.moduleCode, p);
    await pruneRowsNotDownloaded(garment.orgId, garment.moduleCode, p);
    await adjustStock('v-1', 1, p);
    expect(await searchProducts(garment.orgId, garment.moduleCode, 'shirt', undefined, p)).toEqual([]);
    expect(await searchCustomers(garment.orgId, garment.moduleCode, 'ravi', undefined, p)).toEqual([]);
    expect((await attributeScan(garment.orgId, garment.moduleCode, undefined, p)).customFieldSuggestions).toEqual({});
    expect(await cacheCounts(garment.orgId, garment.moduleCode, p)).toEqual({
      available: false, productCount: 0, customerCount: 0, pendingQueueCount: 0, lastSyncAt: '', lastBootstrapAt: '', scoped: false,
    });
  });
});
