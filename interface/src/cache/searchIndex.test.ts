import { describe, expect, it } from 'vitest';
import type { Platform, SqlValue } from '../platform';
import { createSqlStandIn } from '../platform/testing/sqlStandIn';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { searchCustomers, searchProducts, upsertCustomers, upsertProduct, upsertProducts } from './catalogue';
import { beginCatalogueReplacement, noteDownloadedRows, pruneRowsNotDownloaded, withSearchIndexesHeld } from './catalogueReplacement';
import { DATABASE_CONNECTION, forgetOpenedDatabases, openDatabase } from './localDatabase';
import { MIGRATIONS, SCHEMA_STATEMENTS } from './schema';
import { fileAtVersion } from './testing/fileAtVersion';
import { CUSTOMER_SEARCH, holdSearchIndexes, keepSearchOrder, PRODUCT_SEARCH, searchRows } from './searchIndex';

const garment = { orgId: 'store-1', moduleCode: 'POS_GARMENT' };

// Text that trips substring search: case beyond A to Z, digits, wildcards typed as text,
// quotes, scripts other than Latin, and words that repeat with small changes.
const PARTS = ['Shirt', 'SHIRT', 'shirt', 'Kurta', 'kurtä', 'KURTÄ', 'Ébène', 'ébène', 'साड़ी', 'Straße', 'STRASSE',
  '10%', '100', '1_0', 'a_b', '"quote"', "o'neil", 'Peacock', 'peacoc', 'ab', 'AB', 'x', '₹99', 'İstanbul', 'ǅemal'];

function pick(seed: number, list: readonly string[]): string {
  return list[seed % list.length];
}

function awkwardProducts(count: number) {
  return Array.from({ length: count }, (_, i) => ({
    id: `p${i}`,
    variantId: `v${i}`,
    // Repeated names make ties, which the row order breaks; a crowd of them puts a walk's bound among ties.
    name: i % 6 === 0 ? 'Peacock Shirt' : `${pick(i * 7, PARTS)} ${pick(i * 13 + 3, PARTS)}${i % 5 === 0 ? '' : ` ${i % 37}`}`,
    barcode: i % 4 === 0 ? '' : `89${String(i * 7919).padStart(8, '0')}`,
    brand: pick(i * 11 + 1, PARTS),
    category: i % 3 === 0 ? pick(i, PARTS) : '',
  }));
}

function awkwardCustomers(count: number) {
  return Array.from({ length: count }, (_, i) => ({
    id: `c${i}`, name: `${pick(i * 5 + 2, PARTS)} ${pick(i * 3, PARTS)}`, phone: `98${String(i * 4391).padStart(8, '0')}`,
  }));
}

const QUERIES = [
  'a', 'A', 'x', '9', '%', '_', 'ab', 'AB', '10', 'ä', 'é', 'É', // one and two characters
  'shirt', 'SHIRT', 'sHiRt', 'kurtä', 'KURTÄ', 'kurta', 'ébène', 'ÉBÈNE', 'साड़ी', 'ड़ी', 'straße', 'STRASSE', 'ss',
  '10%', '1_0', '%10', 'a_b', '"quote', 'quote"', "o'neil", 'peacock', 'eaco', '₹99', 'istanbul', 'İst', 'ǅem', 'džem',
  '8900', '00079', '98000', '0015838', '89000158380', '8900000', 'shirt 1', 't K', 'zzz', 'Shirt Shirt', 'Peacock Shirt',
  '"q', "o'", '₹9', 'k 1', '0%', // two characters with quotes and signs
];

/** The rule the terminal has always searched by: LIKE over the whole workspace, by name. */
async function scanned(p: Platform, table: string, columns: string[], text: string, limit: number) {
  const db = (await openDatabase(p))!;
  const pattern = `%${text}%`;
  const values: SqlValue[] = [garment.orgId, garment.moduleCode, ...columns.map(() => pattern), limit];
  const rows = await db.select(`SELECT payload FROM ${table} WHERE org_id = ? AND module_code = ?
    AND (${columns.map((column) => `${column} LIKE ?`).join(' OR ')}) ORDER BY name ASC, rowid ASC LIMIT ?`, values);
  return rows.map((row) => JSON.parse(String(row.payload)).id);
}

const ids = (records: Record<string, unknown>[]) => records.map((record) => record.id);

describe('indexed search', () => {
  it('finds the same records in the same order as a scan, for every kind of query', async () => {
    const p = createTestPlatform();
    await upsertProducts(awkwardProducts(1500), garment.orgId, garment.moduleCode, p);
    await upsertCustomers(awkwardCustomers(400), garment.orgId, garment.moduleCode, p);
    for (const searched of [PRODUCT_SEARCH, CUSTOMER_SEARCH]) await keepSearchOrder((await openDatabase(p))!, searched, -1);
    // A row changed and rows of another workspace keep the index in step with the table.
    await upsertProduct({ id: 'p1', variantId: 'v1', name: 'Renamed Peacock' }, garment.orgId, garment.moduleCode, p);
    await upsertProducts([{ id: 'other', name: 'Shirt' }], 'store-2', 'POS_GARMENT', p);
    expect((await openDatabase(p))!.searchIndexed).toBe(true);

    let compared = 0;
    for (const query of QUERIES) {
      for (const limit of [25, 5000]) {
        const products = ids(await searchProducts(garment.orgId, garment.moduleCode, query, limit, p));
        expect(products, `products "${query}" limit ${limit}`)
          .toEqual(await scanned(p, 'products', ['barcode', 'name', 'brand', 'category'], query, limit));
        const customers = ids(await searchCustomers(garment.orgId, garment.moduleCode, query, limit, p));
        expect(customers, `customers "${query}" limit ${limit}`).toEqual(await scanned(p, 'customers', ['name', 'phone'], query, limit));
        compared += products.length + customers.length;
      }
    }
    expect(compared).toBeGreaterThan(10000);
    expect(ids(await searchProducts(garment.orgId, garment.moduleCode, 'renamed peacock', 25, p))).toEqual(['p1']);
  });

  it('finds the same with rows written since the places were numbered: added, renamed, removed, unnamed, then numbered again', async () => {
    const p = createTestPlatform();
    await upsertProducts(awkwardProducts(600), garment.orgId, garment.moduleCode, p);
    await upsertCustomers(awkwardCustomers(300), garment.orgId, garment.moduleCode, p);
    const db = (await openDatabase(p))!;
    // Numbered once, so that the rows written below are the ones without a place.
    for (const searched of [PRODUCT_SEARCH, CUSTOMER_SEARCH]) await keepSearchOrder(db, searched, -1);
    const found = async (query: string, limit: number) => [
      ...await searchRows(db, PRODUCT_SEARCH, true, garment.orgId, garment.moduleCode, query, limit),
      ...await searchRows(db, CUSTOMER_SEARCH, true, garment.orgId, garment.moduleCode, query, limit),
    ].map((row) => JSON.parse(String(row.payload)).id);
    const expected = async (query: string, limit: number) => [
      ...await scanned(p, 'products', ['barcode', 'name', 'brand', 'category'], query, limit),
      ...await scanned(p, 'customers', ['name', 'phone'], query, limit),
    ];
    const compare = async (state: string) => {
      for (const query of QUERIES) {
        for (const limit of [1, 25, 5000]) {
          expect(await found(query, limit), `${state}: "${query}" limit ${limit}`).toEqual(await expected(query, limit));
        }
      }
    };
    await compare('numbered');
    // Added rows sort among the placed ones; renamed rows move; removed rows go; an unchanged
    // write keeps its place.
    const renamed = awkwardProducts(600).filter((_, i) => i % 9 === 0).map((product, i) => ({ ...product, name: `${pick(i, PARTS)} Renamed ${i}` }));
    await upsertProducts([...awkwardProducts(800).slice(600), ...renamed, ...awkwardProducts(40).slice(30)], garment.orgId, garment.moduleCode, p);
    await upsertCustomers(awkwardCustomers(360).slice(300).map((customer) => ({ ...customer, name: `AB ${customer.name}` })),
      garment.orgId, garment.moduleCode, p);
    await db.execute("DELETE FROM products WHERE variant_id IN ('v3', 'v5', 'v599')");
    await db.execute("UPDATE customers SET phone = '9100' WHERE id = 'c7'");
    expect((await db.select('SELECT COUNT(*) AS n FROM products_search_unordered'))[0].n).toBe(200 + renamed.length);
    await compare('written since');
    // A row without a name sorts before every named one.
    await db.execute(`INSERT INTO products (variant_id, product_id, org_id, module_code, barcode, payload)
      VALUES ('unnamed', 'unnamed', ?, ?, 'SHIRT-0', '{"id":"unnamed"}')`, [garment.orgId, garment.moduleCode]);
    await compare('unnamed row');
    for (const searched of [PRODUCT_SEARCH, CUSTOMER_SEARCH]) await keepSearchOrder(db, searched, 0);
    expect(await db.select('SELECT id FROM products_search_unordered')).toEqual([]);
    await compare('numbered again');
  });

  it('forgets deleted rows', async () => {
    const p = createTestPlatform();
    await upsertProducts(awkwardProducts(50), garment.orgId, garment.moduleCode, p);
    // A full download that brings only one product prunes the rest.
    await beginCatalogueReplacement(garment.orgId, garment.moduleCode, p);
    await upsertProducts([{ id: 'n1', name: 'New Shirt' }], garment.orgId, garment.moduleCode, p);
    await noteDownloadedRows('product', [{ id: 'n1', name: 'New Shirt' }], garment.orgId, garment.moduleCode, p);
    await pruneRowsNotDownloaded(garment.orgId, garment.moduleCode, p);
    expect(ids(await searchProducts(garment.orgId, garment.moduleCode, 'shirt', 25, p))).toEqual(['n1']);
  });

  it('held through a download, follows every row written, changed or pruned meanwhile once released', async () => {
    const p = createTestPlatform();
    await upsertProducts(awkwardProducts(300), garment.orgId, garment.moduleCode, p);
    const download = awkwardProducts(200).map((product, i) => (i % 2 ? product : { ...product, name: `Peacock Saree ${i}` }));
    await withSearchIndexesHeld(async () => {
      await beginCatalogueReplacement(garment.orgId, garment.moduleCode, p);
      await upsertProducts(download, garment.orgId, garment.moduleCode, p);
      await noteDownloadedRows('product', download, garment.orgId, garment.moduleCode, p);
      await pruneRowsNotDownloaded(garment.orgId, garment.moduleCode, p);
    }, p);
    for (const query of ['peacock saree', 'shirt', 'kurtä', '8900', 'ébène']) {
      expect(ids(await searchProducts(garment.orgId, garment.moduleCode, query, 5000, p)), query)
        .toEqual(await scanned(p, 'products', ['barcode', 'name', 'brand', 'category'], query, 5000));
    }
    // Released, the index follows single writes again.
    await upsertProduct({ id: 'late', name: 'Late Peacock Saree' }, garment.orgId, garment.moduleCode, p);
    expect(ids(await searchProducts(garment.orgId, garment.moduleCode, 'late peacock', 25, p))).toEqual(['late']);
  });

  it('rebuilds indexes left held by a stop part-way when the file is next opened', async () => {
    const sql = createSqlStandIn();
    const p = createTestPlatform({ sql });
    await upsertProducts([{ id: 'v1', name: 'Cotton Shirt' }], garment.orgId, garment.moduleCode, p);
    await holdSearchIndexes((await openDatabase(p))!);
    // Renamed while held (the row count stays), then the terminal stops before the indexes are released.
    await upsertProducts([{ id: 'v1', name: 'Silk Saree' }], garment.orgId, garment.moduleCode, p);

    forgetOpenedDatabases();
    const reopened = createTestPlatform({ sql });
    expect(ids(await searchProducts(garment.orgId, garment.moduleCode, 'silk', 25, reopened))).toEqual(['v1']);
    expect(ids(await searchProducts(garment.orgId, garment.moduleCode, 'cotton', 25, reopened))).toEqual([]);
    await upsertProducts([{ id: 'v3', name: 'Silk Dupatta' }], garment.orgId, garment.moduleCode, reopened);
    expect(ids(await searchProducts(garment.orgId, garment.moduleCode, 'silk d', 25, reopened))).toEqual(['v3']);
    const db = (await openDatabase(reopened))!;
    expect(await db.select("SELECT key FROM sync_meta WHERE key LIKE 'search%'")).toEqual([]);
  });

  it('replaces the index keyed by rowid of a file the release before left, keeping every row and the queue', async () => {
    const sql = createSqlStandIn();
    const id = await fileAtVersion(sql, 5);
    // That release's index: the table's own rowids as keys, fed by triggers.
    await sql.execute(id, "CREATE VIRTUAL TABLE products_search USING fts5(barcode, name, brand, category, content='products', tokenize='trigram')");
    await sql.execute(id, `CREATE TRIGGER products_search_insert AFTER INSERT ON products BEGIN
      INSERT INTO products_search (rowid, barcode, name, brand, category) VALUES (new.rowid, new.barcode, new.name, new.brand, new.category); END`);
    const insert = `INSERT INTO products (variant_id, product_id, org_id, module_code, name, barcode, payload) VALUES (?, ?, ?, ?, ?, ?, ?)`;
    for (const [key, name] of [['v2', 'Silk Saree'], ['v1', 'Cotton Shirt'], ['v3', 'Cotton Saree']]) {
      await sql.execute(id, insert, [key, key, garment.orgId, garment.moduleCode, name, `B-${key}`, JSON.stringify({ id: key, name })]);
    }
    await sql.execute(id, "INSERT INTO sync_queue (id, op_type, payload, created_at) VALUES ('q1', 'sale.final', '{}', 'then')");
    await sql.close(id);

    forgetOpenedDatabases();
    const p = createTestPlatform({ sql });
    expect(ids(await searchProducts(garment.orgId, garment.moduleCode, 'cotton', 25, p))).toEqual(['v3', 'v1']);
    expect(ids(await searchProducts(garment.orgId, garment.moduleCode, 'sa', 25, p))).toEqual(['v3', 'v2']);
    const db = (await openDatabase(p))!;
    expect(await db.select('PRAGMA user_version')).toEqual([{ user_version: MIGRATIONS.length }]);
    expect(await db.select('SELECT variant_id FROM products ORDER BY rowid')).toEqual([{ variant_id: 'v2' }, { variant_id: 'v1' }, { variant_id: 'v3' }]);
    expect(await db.select('SELECT id FROM sync_queue')).toEqual([{ id: 'q1' }]);
    // Written after, a row is found in its place by name.
    await upsertProducts([{ id: 'v4', name: 'Cotton Dhoti' }], garment.orgId, garment.moduleCode, p);
    expect(ids(await searchProducts(garment.orgId, garment.moduleCode, 'cotton', 25, p))).toEqual(['v4', 'v3', 'v1']);
  });

  it('builds the index when a cache file written before it existed is opened, keeping every row', async () => {
    const sql = createSqlStandIn();
    const id = await sql.open(DATABASE_CONNECTION);
    for (const statement of SCHEMA_STATEMENTS) await sql.execute(id, statement);
    const insert = `INSERT INTO products (variant_id, product_id, org_id, module_code, name, barcode, payload)
      VALUES (?, ?, ?, ?, ?, ?, ?)`;
    for (const [key, name] of [['v1', 'Cotton Shirt'], ['v2', 'Silk Saree']]) {
      await sql.execute(id, insert, [key, key, garment.orgId, garment.moduleCode, name, `B-${key}`, JSON.stringify({ id: key, name })]);
    }
    await sql.execute(id, "INSERT INTO customers (id, org_id, module_code, name, phone, payload) VALUES ('c1', 'store-1', 'POS_GARMENT', 'Asha', '98450', '{\"id\":\"c1\"}')");
    await sql.execute(id, "INSERT INTO sync_queue (id, op_type, payload, created_at) VALUES ('q1', 'sale.final', '{}', 'then')");
    await sql.close(id);

    forgetOpenedDatabases();
    const p = createTestPlatform({ sql });
    expect(ids(await searchProducts(garment.orgId, garment.moduleCode, 'shirt', 25, p))).toEqual(['v1']);
    expect(ids(await searchCustomers(garment.orgId, garment.moduleCode, '9845', 20, p))).toEqual(['c1']);
    const db = (await openDatabase(p))!;
    expect(db.searchIndexed).toBe(true);
    expect(await db.select('SELECT COUNT(*) AS n FROM products_search_docsize')).toEqual([{ n: 2 }]);
    expect(await db.select('SELECT id FROM sync_queue')).toEqual([{ id: 'q1' }]);
    // The query plan reads the index in the order of its keys, not the whole workspace.
    const plan = await db.select(`EXPLAIN QUERY PLAN SELECT t.payload FROM products_search AS hit
      CROSS JOIN products_search_order AS place ON place.position = hit.rowid CROSS JOIN products AS t ON t.rowid = place.id
      WHERE products_search MATCH '"shirt"' AND t.org_id = 'store-1' ORDER BY hit.rowid LIMIT 25`);
    expect(plan.map((step) => String(step.detail)).join(' | ')).toMatch(/VIRTUAL TABLE INDEX/);
    expect(plan.map((step) => String(step.detail)).join(' | ')).not.toMatch(/TEMP B-TREE/);
  });
});
