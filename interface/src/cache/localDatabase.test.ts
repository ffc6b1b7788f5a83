import { describe, expect, it } from 'vitest';
import type { SqlService } from '../platform';
import { platformWithoutHost } from '../platform';
import { createSqlStandIn } from '../platform/testing/sqlStandIn';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { forgetOpenedDatabases, openDatabase, type LocalDatabase } from './localDatabase';
import { getMetaValue } from './metaStore';

function countingOpens(sql: SqlService): SqlService & { opens: number } {
  const counted = {
    ...sql,
    opens: 0,
    open(connection: string) {
      counted.opens += 1;
      return sql.open(connection);
    },
  };
  return counted;
}

// Each column as "name TYPE [NOT NULL] [DEFAULT x] [KEY]", the way the tables are written down.
const expectedTables: Record<string, string[]> = {
  sync_meta: ['key TEXT KEY', 'value TEXT NOT NULL'],
  products: [
    'variant_id TEXT KEY', 'product_id TEXT NOT NULL', 'org_id TEXT NOT NULL', 'module_code TEXT NOT NULL',
    'barcode TEXT', 'name TEXT', 'brand TEXT', 'category TEXT', 'unit TEXT', 'size TEXT', 'color TEXT',
    'rate REAL DEFAULT 0', 'mrp REAL DEFAULT 0', 'stock INTEGER DEFAULT 0', 'tax_rate REAL DEFAULT 0',
    'hsn TEXT', 'module_data TEXT', 'server_updated_at TEXT', 'payload TEXT NOT NULL',
  ],
  customers: [
    'id TEXT KEY', 'org_id TEXT NOT NULL', 'module_code TEXT NOT NULL', 'name TEXT', 'phone TEXT', 'email TEXT',
    'gstin TEXT', 'customer_type TEXT', 'server_updated_at TEXT', 'payload TEXT NOT NULL',
  ],
  invoice_pool: [
    'id INTEGER KEY', 'allocation_id TEXT', 'range_start INTEGER NOT NULL', 'range_end INTEGER NOT NULL',
    'next_sequence INTEGER NOT NULL', "prefix TEXT NOT NULL DEFAULT 'INV-'", "status TEXT NOT NULL DEFAULT 'active'",
  ],
  sync_queue: [
    'id TEXT KEY', 'op_type TEXT NOT NULL', 'payload TEXT NOT NULL', "status TEXT NOT NULL DEFAULT 'pending'",
    'retries INTEGER NOT NULL DEFAULT 0', 'error TEXT', 'created_at TEXT NOT NULL',
  ],
  pending_id_map: ['temp_id TEXT KEY', 'server_id TEXT NOT NULL', 'entity_type TEXT NOT NULL', 'created_at TEXT NOT NULL'],
  local_drafts: [
    'id TEXT KEY', 'queue_id TEXT NOT NULL', 'org_id TEXT NOT NULL', 'module_code TEXT NOT NULL',
    'invoice_number TEXT NOT NULL', 'customer_name TEXT', 'customer_phone TEXT', 'grand_total REAL DEFAULT 0',
    'load_snapshot TEXT NOT NULL', 'created_at TEXT NOT NULL',
  ],
};

const expectedIndexes: Record<string, string> = {
  idx_products_lookup: 'products (org_id, module_code, barcode)',
  idx_products_name: 'products (org_id, module_code, name)',
  idx_customers_phone: 'customers (org_id, module_code, phone)',
  idx_customers_name: 'customers (org_id, module_code, name)',
  idx_sync_queue_status: 'sync_queue (status, created_at)',
  idx_local_drafts_scope: 'local_drafts (org_id, module_code)',
};

async function describeSchema(db: LocalDatabase) {
  // The search indexes (their tables and triggers) are described by their own tests.
  const master = await db.select(`SELECT type, name, tbl_name, sql FROM sqlite_master
    WHERE name NOT LIKE 'sqlite_autoindex%' AND name NOT LIKE '%\\_search%' ESCAPE '\\' ORDER BY rowid`);
  const tables: Record<string, string[]> = {};
  const indexes: Record<string, string> = {};
  for (const entry of master) {
    const name = String(entry.name);
    if (entry.type === 'table' && name !== 'sqlite_sequence') {
      const columns = await db.select('SELECT name, type, "notnull", dflt_value, pk FROM pragma_table_info(?)', [name]);
      tables[name] = columns.map((c) =>
        [c.name, c.type, c.notnull ? 'NOT NULL' : '', c.dflt_value === null ? '' : `DEFAULT ${c.dflt_value}`, c.pk ? 'KEY' : '']
          .filter(Boolean)
          .join(' '),
      );
      expect(await db.select('SELECT * FROM pragma_foreign_key_list(?)', [name])).toEqual([]);
    }
    if (entry.type === 'index') {
      const columns = await db.select('SELECT name FROM pragma_index_info(?) ORDER BY seqno', [name]);
      indexes[name] = `${entry.tbl_name} (${columns.map((c) => c.name).join(', ')})`;
    }
  }
  return { order: master.map((entry) => entry.name), tables, indexes };
}

describe('local database', () => {
  it('creates the whole schema, in order, on first open', async () => {
    const db = (await openDatabase(createTestPlatform()))!;
    const schema = await describeSchema(db);
    expect(schema.order).toEqual([
      'sync_meta', 'products', 'idx_products_lookup', 'idx_products_name', 'customers', 'idx_customers_phone',
      'idx_customers_name', 'invoice_pool', 'sqlite_sequence', 'sync_queue', 'idx_sync_queue_status',
      'pending_id_map', 'local_drafts', 'idx_local_drafts_scope',
    ]);
    expect(schema.tables).toEqual(expectedTables);
    expect(schema.indexes).toEqual(expectedIndexes);
    const pool = await db.select("SELECT sql FROM sqlite_master WHERE name = 'invoice_pool'");
    expect(pool[0].sql).toMatch(/AUTOINCREMENT/);
  });

  it('reopens an existing file without changing its schema or rows', async () => {
    const sql = createSqlStandIn();
    const first = createTestPlatform({ sql });
    const db = (await openDatabase(first))!;
    await db.execute("INSERT INTO sync_meta (key, value) VALUES ('lastSyncAt', 'then')");
    const before = await db.select('SELECT * FROM sqlite_master ORDER BY rowid');
    await sql.close('sqlite:tavorin_offline.db');

    forgetOpenedDatabases();
    const again = createTestPlatform({ sql });
    const reopened = (await openDatabase(again))!;
    expect(await reopened.select('SELECT * FROM sqlite_master ORDER BY rowid')).toEqual(before);
    expect(await getMetaValue('lastSyncAt', again)).toBe('then');
    expect(sql.files()).toEqual(['tavorin_offline.db']);
  });

  it('shares one open between callers that arrive while it is running', async () => {
    const sql = countingOpens(createSqlStandIn());
    const p = createTestPlatform({ sql });
    const [a, b] = await Promise.all([openDatabase(p), openDatabase(p)]);
    expect(a).toBe(b);
    expect(await openDatabase(p)).toBe(a);
    expect(sql.opens).toBe(1);
  });

  it('reports a failed open to every later caller and never tries again', async () => {
    const sql = countingOpens({ ...createSqlStandIn(), open: () => Promise.reject(new Error('unable to open database file')) });
    const p = createTestPlatform({ sql });
    await expect(openDatabase(p)).rejects.toThrow('unable to open database file');
    await expect(openDatabase(p)).rejects.toThrow('unable to open database file');
    await expect(getMetaValue('lastSyncAt', p)).rejects.toThrow('unable to open database file');
    expect(sql.opens).toBe(1);
  });

  it('gives no connection outside the host', async () => {
    expect(await openDatabase(platformWithoutHost())).toBeNull();
  });
});
