import { describe, expect, it } from 'vitest';
import type { SqlService } from '../platform';
import { platformWithoutHost } from '../platform';
import { createSqlStandIn } from '../platform/testing/sqlStandIn';
import { createTestPlatform } from '../platform/testing/testPlatform';
import { takeNextInvoiceNumber } from './invoicePool';
import { DATABASE_CONNECTION, forgetOpenedDatabases, openDatabase, type LocalDatabase } from './localDatabase';
import { upsertProducts } from './catalogue';
import { getMetaValue } from './metaStore';
import { productsWithScaleCode } from './productByBarcode';
import { MIGRATIONS, SCHEMA_STATEMENTS } from './schema';
import { fileAtVersion } from './testing/fileAtVersion';
import { workspaceSyncState } from './workspaceSyncState';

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
    'hsn TEXT', 'module_data TEXT', 'server_updated_at TEXT', 'payload TEXT NOT NULL', "scale_code TEXT NOT NULL DEFAULT ''",
  ],
  customers: [
    'id TEXT KEY', 'org_id TEXT NOT NULL', 'module_code TEXT NOT NULL', 'name TEXT', 'phone TEXT', 'email TEXT',
    'gstin TEXT', 'customer_type TEXT', 'server_updated_at TEXT', 'payload TEXT NOT NULL',
  ],
  invoice_pool: [
    'id INTEGER KEY', 'allocation_id TEXT', 'range_start INTEGER NOT NULL', 'range_end INTEGER NOT NULL',
    'next_sequence INTEGER NOT NULL', "prefix TEXT NOT NULL DEFAULT 'INV-'", "status TEXT NOT NULL DEFAULT 'active'",
    "org_id TEXT NOT NULL DEFAULT ''", "series TEXT NOT NULL DEFAULT 'invoice'",
  ],
  sync_queue: [
    'id TEXT KEY', 'op_type TEXT NOT NULL', 'payload TEXT NOT NULL', "status TEXT NOT NULL DEFAULT 'pending'",
    'retries INTEGER NOT NULL DEFAULT 0', 'error TEXT', 'created_at TEXT NOT NULL', 'server_invoice_number TEXT',
  ],
  pending_id_map: ['temp_id TEXT KEY', 'server_id TEXT NOT NULL', 'entity_type TEXT NOT NULL', 'created_at TEXT NOT NULL'],
  local_drafts: [
    'id TEXT KEY', 'queue_id TEXT NOT NULL', 'org_id TEXT NOT NULL', 'module_code TEXT NOT NULL',
    'invoice_number TEXT NOT NULL', 'customer_name TEXT', 'customer_phone TEXT', 'grand_total REAL DEFAULT 0',
    'load_snapshot TEXT NOT NULL', 'created_at TEXT NOT NULL',
  ],
  workspace_sync_state: [
    'org_id TEXT NOT NULL KEY', 'module_code TEXT NOT NULL KEY', "last_bootstrap_at TEXT NOT NULL DEFAULT ''",
    "last_sync_at TEXT NOT NULL DEFAULT ''", 'needs_full_download INTEGER NOT NULL DEFAULT 1',
  ],
  discarded_queue_entries: [
    'id TEXT KEY', 'op_type TEXT NOT NULL', 'payload TEXT NOT NULL', 'retries INTEGER NOT NULL DEFAULT 0', 'error TEXT',
    'created_at TEXT NOT NULL', 'discarded_at TEXT NOT NULL',
  ],
  catalogue_download_seen: [
    'org_id TEXT NOT NULL KEY', 'module_code TEXT NOT NULL KEY', 'kind TEXT NOT NULL KEY', 'row_id TEXT NOT NULL KEY',
  ],
  drawer_openings: [
    'id INTEGER KEY', 'opened_at TEXT NOT NULL', 'user_id TEXT NOT NULL', 'user_name TEXT NOT NULL', 'store_id TEXT NOT NULL', 'printer TEXT NOT NULL',
  ],
  final_sales_record: [
    'org_id TEXT NOT NULL KEY', 'module_code TEXT NOT NULL', 'invoice_number TEXT NOT NULL KEY', 'sold_at TEXT NOT NULL',
    'grand_total REAL NOT NULL DEFAULT 0', 'payload TEXT NOT NULL',
  ],
  credit_notes_record: [
    'org_id TEXT NOT NULL KEY', 'module_code TEXT NOT NULL', 'credit_note_number TEXT NOT NULL KEY', 'invoice_number TEXT NOT NULL',
    'created_at TEXT NOT NULL', 'grand_total REAL NOT NULL DEFAULT 0', 'payload TEXT NOT NULL',
  ],
  shifts: [
    'id TEXT KEY', 'org_id TEXT NOT NULL', 'module_code TEXT NOT NULL', 'device_id TEXT NOT NULL', 'cashier_id TEXT NOT NULL',
    'cashier_name TEXT NOT NULL', 'opened_at TEXT NOT NULL', 'opening_float INTEGER NOT NULL', 'queue_id TEXT NOT NULL',
    'closed_at TEXT', 'z_number INTEGER',
  ],
  cash_movements: [
    'id TEXT KEY', 'shift_id TEXT NOT NULL', 'module_code TEXT NOT NULL', 'kind TEXT NOT NULL', 'amount INTEGER NOT NULL', 'reason TEXT NOT NULL',
    'created_at TEXT NOT NULL', 'queue_id TEXT NOT NULL',
  ],
  z_reports: [
    'shift_id TEXT KEY', 'org_id TEXT NOT NULL', 'device_id TEXT NOT NULL', 'z_number INTEGER NOT NULL', 'closed_at TEXT NOT NULL',
    'payload TEXT NOT NULL', 'queue_id TEXT NOT NULL',
  ],
};

const expectedIndexes: Record<string, string> = {
  idx_products_lookup: 'products (org_id, module_code, barcode)',
  idx_products_name: 'products (org_id, module_code, name)',
  idx_customers_phone: 'customers (org_id, module_code, phone)',
  idx_customers_name: 'customers (org_id, module_code, name)',
  idx_sync_queue_status: 'sync_queue (status, created_at)',
  idx_local_drafts_scope: 'local_drafts (org_id, module_code)',
  idx_invoice_pool_org: 'invoice_pool (org_id, id)',
  idx_products_scale_code: 'products (org_id, module_code, scale_code)',
  idx_final_sales_record_sold: 'final_sales_record (sold_at)',
  idx_credit_notes_record_invoice: 'credit_notes_record (org_id, invoice_number)',
  idx_shifts_open: 'shifts (org_id, device_id)',
  idx_cash_movements_shift: 'cash_movements (shift_id, created_at)',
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
      'pending_id_map', 'local_drafts', 'idx_local_drafts_scope', 'workspace_sync_state', 'idx_invoice_pool_org',
      'discarded_queue_entries', 'catalogue_download_seen', 'idx_products_scale_code', 'drawer_openings',
      'final_sales_record', 'idx_final_sales_record_sold', 'credit_notes_record', 'idx_credit_notes_record_invoice',
      'shifts', 'idx_shifts_open', 'cash_movements', 'idx_cash_movements_shift', 'z_reports',
      'shift_opening_queued', 'cash_movement_queued', 'z_report_closes_shift',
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

describe('opening a file of the release before the drawer log', () => {
  it('keeps its queue and gains the log of drawer openings', async () => {
    const sql = createSqlStandIn();
    const id = await fileAtVersion(sql, 1);
    await sql.execute(id, `INSERT INTO sync_queue (id, op_type, payload, status, retries, error, created_at)
      VALUES ('q1', 'sale.final', '{"invoiceNumber":"INV-1"}', 'pending', 0, NULL, '2026-01-01T10:00:00.000Z')`);
    await sql.close(DATABASE_CONNECTION);
    forgetOpenedDatabases();
    const db = (await openDatabase(createTestPlatform({ sql })))!;
    expect(await db.select('SELECT id, payload FROM sync_queue')).toEqual([{ id: 'q1', payload: '{"invoiceNumber":"INV-1"}' }]);
    expect(await db.select('SELECT COUNT(*) AS n FROM drawer_openings')).toEqual([{ n: 0 }]);
    expect(await db.select('PRAGMA user_version')).toEqual([{ user_version: MIGRATIONS.length }]);
  });
});

describe('opening a file of the release before the sales record', () => {
  it('keeps its queue and invoice pool, whose numbers stay invoice numbers, and starts an empty record', async () => {
    const sql = createSqlStandIn();
    const id = await fileAtVersion(sql, 3);
    await sql.execute(id, `INSERT INTO sync_queue (id, op_type, payload, status, retries, error, created_at)
      VALUES ('q1', 'sale.final', '{"invoiceNumber":"ALP-41"}', 'pending', 0, NULL, '2026-01-01T10:00:00.000Z')`);
    await sql.execute(id, `INSERT INTO invoice_pool (org_id, allocation_id, range_start, range_end, next_sequence, prefix, status)
      VALUES ('store-1', 'a-1', 41, 90, 42, 'ALP-', 'active')`);
    await sql.close(DATABASE_CONNECTION);
    forgetOpenedDatabases();
    const p = createTestPlatform({ sql });
    const db = (await openDatabase(p))!;
    expect(await db.select('SELECT id, payload FROM sync_queue')).toEqual([{ id: 'q1', payload: '{"invoiceNumber":"ALP-41"}' }]);
    expect(await db.select('SELECT prefix, next_sequence, series FROM invoice_pool')).toEqual([{ prefix: 'ALP-', next_sequence: 42, series: 'invoice' }]);
    expect(await db.select('SELECT COUNT(*) AS n FROM final_sales_record')).toEqual([{ n: 0 }]);
    expect((await takeNextInvoiceNumber(p, 'store-1'))?.invoiceNumber).toBe('ALP-42');
    expect(await db.select('PRAGMA user_version')).toEqual([{ user_version: MIGRATIONS.length }]);
  });
});

describe('opening a file of the release before shifts', () => {
  it('keeps its queue and drawer log, and takes a shift whose upload is queued behind the sales', async () => {
    const sql = createSqlStandIn();
    const id = await sql.open(DATABASE_CONNECTION);
    for (const statement of SCHEMA_STATEMENTS) await sql.execute(id, statement);
    for (const step of MIGRATIONS.slice(0, 3)) {
      for (const statement of step) {
        if (typeof statement === 'string') await sql.execute(id, statement);
        else await sql.execute(id, `ALTER TABLE ${statement.table} ADD COLUMN ${statement.column} ${statement.definition}`);
      }
    }
    await sql.execute(id, 'PRAGMA user_version = 3');
    await sql.execute(id, `INSERT INTO sync_queue (id, op_type, payload, status, retries, error, created_at)
      VALUES ('q1', 'sale.final', '{"invoiceNumber":"INV-1"}', 'pending', 0, NULL, '2026-01-01T10:00:00.000Z')`);
    await sql.execute(id, `INSERT INTO drawer_openings (opened_at, user_id, user_name, store_id, printer)
      VALUES ('2026-01-01T09:00:00.000Z', '7', 'Asha', '1', 'Counter')`);
    await sql.close(DATABASE_CONNECTION);
    forgetOpenedDatabases();
    const db = (await openDatabase(createTestPlatform({ sql })))!;
    expect(await db.select('SELECT id, payload FROM sync_queue')).toEqual([{ id: 'q1', payload: '{"invoiceNumber":"INV-1"}' }]);
    expect(await db.select('SELECT user_name FROM drawer_openings')).toEqual([{ user_name: 'Asha' }]);
    expect(await db.select('PRAGMA user_version')).toEqual([{ user_version: MIGRATIONS.length }]);
    await db.execute(`INSERT INTO shifts (id, org_id, module_code, device_id, cashier_id, cashier_name, opened_at, opening_float, queue_id)
      VALUES ('s1', '1', 'POS_GARMENT', 'till-1', '7', 'Asha', '2026-01-02T03:30:00.000Z', 200000, 'q2')`);
    expect(await db.select('SELECT id, op_type FROM sync_queue ORDER BY created_at')).toEqual([
      { id: 'q1', op_type: 'sale.final' }, { id: 'q2', op_type: 'shift.open' },
    ]);
  });
});

describe('opening a file written before the schema had versions', () => {
  // A file as the release before versioned steps left it: its schema, queued sales, a draft,
  // the one invoice pool, and the single sync state of the last download.
  async function fileOfThePreviousRelease(sql: SqlService) {
    const id = await sql.open(DATABASE_CONNECTION);
    for (const statement of SCHEMA_STATEMENTS) await sql.execute(id, statement);
    const sale = (n: number) => JSON.stringify({ orgId: 'store-1', moduleCode: 'POS_GARMENT', invoiceNumber: `INV-${n}`, grandTotal: 100 * n });
    await sql.execute(id, `INSERT INTO sync_queue (id, op_type, payload, status, retries, error, created_at) VALUES
      ('q1', 'sale.final', ?, 'pending', 0, NULL, '2026-01-01T10:00:00.000Z'),
      ('q2', 'sale.final', ?, 'failed', 5, 'Refused', '2026-01-01T10:01:00.000Z'),
      ('q3', 'sale.draft', ?, 'pending', 0, NULL, '2026-01-01T10:02:00.000Z')`, [sale(1), sale(2), sale(3)]);
    await sql.execute(id, `INSERT INTO local_drafts (id, queue_id, org_id, module_code, invoice_number, grand_total, load_snapshot, created_at)
      VALUES ('d1', 'q3', 'store-1', 'POS_GARMENT', 'DRAFT-12345678', 300, '{}', '2026-01-01T10:02:00.000Z')`);
    await sql.execute(id, `INSERT INTO invoice_pool (allocation_id, range_start, range_end, next_sequence, prefix, status)
      VALUES ('a-1', 1, 300, 3, 'INV-', 'active')`);
    await sql.execute(id, `INSERT INTO sync_meta (key, value) VALUES ('orgId', 'store-1'), ('moduleCode', 'POS_GARMENT'),
      ('lastBootstrapAt', '2026-01-01T09:00:00.000Z'), ('lastSyncAt', '2026-01-01T09:30:00.000Z')`);
    await sql.close(DATABASE_CONNECTION);
  }

  it('keeps the queue, drafts and pool, gives the pool to its store and the sync times to their workspace', async () => {
    const sql = createSqlStandIn();
    await fileOfThePreviousRelease(sql);
    forgetOpenedDatabases();
    const p = createTestPlatform({ sql });
    const db = (await openDatabase(p))!;

    expect(await db.select('SELECT id, status, retries, error FROM sync_queue ORDER BY id')).toEqual([
      { id: 'q1', status: 'pending', retries: 0, error: null }, { id: 'q2', status: 'failed', retries: 5, error: 'Refused' },
      { id: 'q3', status: 'pending', retries: 0, error: null },
    ]);
    expect(await db.select('SELECT id, queue_id FROM local_drafts')).toEqual([{ id: 'd1', queue_id: 'q3' }]);
    expect(await takeNextInvoiceNumber(p, 'store-1')).toMatchObject({ invoiceNumber: 'INV-3' });
    expect(await takeNextInvoiceNumber(p, 'store-2')).toBeNull();
    // The times stay on show; the workspace is downloaded whole once more at its next sync.
    expect(await workspaceSyncState('store-1', 'POS_GARMENT', p)).toEqual({
      lastBootstrapAt: '2026-01-01T09:00:00.000Z', lastSyncAt: '2026-01-01T09:30:00.000Z', needsFullDownload: true,
    });
    expect(await db.select('PRAGMA user_version')).toEqual([{ user_version: MIGRATIONS.length }]);

    // Opening again changes nothing.
    const before = await db.select('SELECT * FROM sqlite_master ORDER BY rowid');
    await sql.close(DATABASE_CONNECTION);
    forgetOpenedDatabases();
    const again = (await openDatabase(createTestPlatform({ sql })))!;
    expect(await again.select('SELECT * FROM sqlite_master ORDER BY rowid')).toEqual(before);
    expect(await again.select('SELECT COUNT(*) AS n FROM sync_queue')).toEqual([{ n: 3 }]);
  });

  it('finishes a step that stopped part-way, after a column was already added', async () => {
    const sql = createSqlStandIn();
    await fileOfThePreviousRelease(sql);
    const id = await sql.open(DATABASE_CONNECTION);
    await sql.execute(id, "ALTER TABLE invoice_pool ADD COLUMN org_id TEXT NOT NULL DEFAULT ''");
    await sql.close(DATABASE_CONNECTION);
    forgetOpenedDatabases();
    const p = createTestPlatform({ sql });
    expect(await takeNextInvoiceNumber(p, 'store-1')).toMatchObject({ invoiceNumber: 'INV-3' });
  });
});

describe('opening a file of the release before scale codes', () => {
  it('keeps its catalogue and queue, and finds a loose item by scale code once the service sends it again', async () => {
    const sql = createSqlStandIn();
    const id = await sql.open(DATABASE_CONNECTION);
    for (const statement of SCHEMA_STATEMENTS) await sql.execute(id, statement);
    for (const statement of MIGRATIONS[0]) {
      await sql.execute(id, typeof statement === 'string' ? statement
        : `ALTER TABLE ${statement.table} ADD COLUMN ${statement.column} ${statement.definition}`);
    }
    await sql.execute(id, 'PRAGMA user_version = 1');
    const dal = { id: 'v7', name: 'Toor Dal (Loose)', barcode: '8907000000017', rate: 148 };
    await sql.execute(id, `INSERT INTO products (variant_id, product_id, org_id, module_code, barcode, name, rate, payload)
      VALUES ('v7', 'p7', 'store-3', 'POS_ALL_IN_ONE', ?, ?, 148, ?)`, [dal.barcode, dal.name, JSON.stringify(dal)]);
    await sql.execute(id, `INSERT INTO sync_queue (id, op_type, payload, status, retries, created_at)
      VALUES ('q1', 'sale.final', '{"invoiceNumber":"ABS-7"}', 'pending', 0, '2026-01-01T10:00:00.000Z')`);
    await sql.close(DATABASE_CONNECTION);
    forgetOpenedDatabases();

    const p = createTestPlatform({ sql });
    const db = (await openDatabase(p))!;
    expect(await db.select('SELECT variant_id, scale_code, payload FROM products')).toEqual([
      { variant_id: 'v7', scale_code: '', payload: JSON.stringify(dal) },
    ]);
    expect(await db.select('SELECT id, status FROM sync_queue')).toEqual([{ id: 'q1', status: 'pending' }]);
    expect(await db.select('PRAGMA user_version')).toEqual([{ user_version: MIGRATIONS.length }]);
    expect(await productsWithScaleCode('store-3', 'POS_ALL_IN_ONE', '10002', p)).toEqual([]);

    await upsertProducts([{ ...dal, scaleCode: '10002' }], 'store-3', 'POS_ALL_IN_ONE', p);
    expect((await productsWithScaleCode('store-3', 'POS_ALL_IN_ONE', ' 10002 ', p)).map((record) => record.name)).toEqual([dal.name]);
    expect(await productsWithScaleCode('store-3', 'POS_ALL_IN_ONE', '1000', p)).toEqual([]);
    expect(await productsWithScaleCode('store-1', 'POS_ALL_IN_ONE', '10002', p)).toEqual([]);
  });
});
