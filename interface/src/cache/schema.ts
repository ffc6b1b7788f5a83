// The offline cache's tables. The base statements are the first release's schema, all IF NOT
// EXISTS so that an existing file is left as it is; later changes are the numbered steps of
// MIGRATIONS, applied in order on open and recorded in the file's user_version. A step only adds
// (tables, columns, rows derived from what is there): a file written by any release keeps its
// queue, drafts and pool. No table declares a foreign key.
export const SCHEMA_STATEMENTS: readonly string[] = [
  `CREATE TABLE IF NOT EXISTS sync_meta (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
  )`,
  `CREATE TABLE IF NOT EXISTS products (
    variant_id TEXT PRIMARY KEY,
    product_id TEXT NOT NULL,
    org_id TEXT NOT NULL,
    module_code TEXT NOT NULL,
    barcode TEXT,
    name TEXT,
    brand TEXT,
    category TEXT,
    unit TEXT,
    size TEXT,
    color TEXT,
    rate REAL DEFAULT 0,
    mrp REAL DEFAULT 0,
    stock INTEGER DEFAULT 0,
    tax_rate REAL DEFAULT 0,
    hsn TEXT,
    module_data TEXT,
    server_updated_at TEXT,
    payload TEXT NOT NULL
  )`,
  'CREATE INDEX IF NOT EXISTS idx_products_lookup ON products (org_id, module_code, barcode)',
  'CREATE INDEX IF NOT EXISTS idx_products_name ON products (org_id, module_code, name)',
  `CREATE TABLE IF NOT EXISTS customers (
    id TEXT PRIMARY KEY,
    org_id TEXT NOT NULL,
    module_code TEXT NOT NULL,
    name TEXT,
    phone TEXT,
    email TEXT,
    gstin TEXT,
    customer_type TEXT,
    server_updated_at TEXT,
    payload TEXT NOT NULL
  )`,
  'CREATE INDEX IF NOT EXISTS idx_customers_phone ON customers (org_id, module_code, phone)',
  'CREATE INDEX IF NOT EXISTS idx_customers_name ON customers (org_id, module_code, name)',
  `CREATE TABLE IF NOT EXISTS invoice_pool (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    allocation_id TEXT,
    range_start INTEGER NOT NULL,
    range_end INTEGER NOT NULL,
    next_sequence INTEGER NOT NULL,
    prefix TEXT NOT NULL DEFAULT 'INV-',
    status TEXT NOT NULL DEFAULT 'active'
  )`,
  `CREATE TABLE IF NOT EXISTS sync_queue (
    id TEXT PRIMARY KEY,
    op_type TEXT NOT NULL,
    payload TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'pending',
    retries INTEGER NOT NULL DEFAULT 0,
    error TEXT,
    created_at TEXT NOT NULL
  )`,
  'CREATE INDEX IF NOT EXISTS idx_sync_queue_status ON sync_queue (status, created_at)',
  `CREATE TABLE IF NOT EXISTS pending_id_map (
    temp_id TEXT PRIMARY KEY,
    server_id TEXT NOT NULL,
    entity_type TEXT NOT NULL,
    created_at TEXT NOT NULL
  )`,
  `CREATE TABLE IF NOT EXISTS local_drafts (
    id TEXT PRIMARY KEY,
    queue_id TEXT NOT NULL,
    org_id TEXT NOT NULL,
    module_code TEXT NOT NULL,
    invoice_number TEXT NOT NULL,
    customer_name TEXT,
    customer_phone TEXT,
    grand_total REAL DEFAULT 0,
    load_snapshot TEXT NOT NULL,
    created_at TEXT NOT NULL
  )`,
  'CREATE INDEX IF NOT EXISTS idx_local_drafts_scope ON local_drafts (org_id, module_code)',
];

/** A column added to an existing table; skipped when a step interrupted earlier already added it. */
export interface AddColumn {
  table: string;
  column: string;
  definition: string;
}

export type MigrationStatement = string | AddColumn;

/**
 * Step n brings a file from user_version n to n + 1. Append new steps at the end; never edit
 * a step once released. Every statement must be safe to run again after a crash part-way.
 */
export const MIGRATIONS: readonly (readonly MigrationStatement[])[] = [
  [
    // Sync state per workspace. A workspace a release before this one downloaded keeps its
    // times for display but is fully downloaded again at its next sync: the old single state
    // cannot tell which workspace a half-finished download belonged to.
    `CREATE TABLE IF NOT EXISTS workspace_sync_state (
      org_id TEXT NOT NULL,
      module_code TEXT NOT NULL,
      last_bootstrap_at TEXT NOT NULL DEFAULT '',
      last_sync_at TEXT NOT NULL DEFAULT '',
      needs_full_download INTEGER NOT NULL DEFAULT 1,
      PRIMARY KEY (org_id, module_code)
    )`,
    `INSERT OR IGNORE INTO workspace_sync_state (org_id, module_code, last_bootstrap_at, last_sync_at, needs_full_download)
      SELECT org.value, module.value,
        COALESCE((SELECT value FROM sync_meta WHERE key = 'lastBootstrapAt'), ''),
        COALESCE((SELECT value FROM sync_meta WHERE key = 'lastSyncAt'), ''), 1
      FROM sync_meta AS org, sync_meta AS module
      WHERE org.key = 'orgId' AND module.key = 'moduleCode' AND org.value <> '' AND module.value <> ''`,
    // Invoice numbers belong to a store. The pool a release before this one kept was allocated
    // by the last full download, whose store the meta store names.
    { table: 'invoice_pool', column: 'org_id', definition: "TEXT NOT NULL DEFAULT ''" },
    `UPDATE invoice_pool SET org_id = COALESCE((SELECT value FROM sync_meta WHERE key = 'orgId'), '')
      WHERE org_id = ''`,
    'CREATE INDEX IF NOT EXISTS idx_invoice_pool_org ON invoice_pool (org_id, id)',
    // The number the service recorded a queued sale under, when it is not the printed one.
    { table: 'sync_queue', column: 'server_invoice_number', definition: 'TEXT' },
    // What the cashier discarded from the queue, kept whole.
    `CREATE TABLE IF NOT EXISTS discarded_queue_entries (
      id TEXT PRIMARY KEY,
      op_type TEXT NOT NULL,
      payload TEXT NOT NULL,
      retries INTEGER NOT NULL DEFAULT 0,
      error TEXT,
      created_at TEXT NOT NULL,
      discarded_at TEXT NOT NULL
    )`,
    // The rows a running full download has written, so that what it did not see can go once it
    // completes.
    `CREATE TABLE IF NOT EXISTS catalogue_download_seen (
      org_id TEXT NOT NULL,
      module_code TEXT NOT NULL,
      kind TEXT NOT NULL,
      row_id TEXT NOT NULL,
      PRIMARY KEY (org_id, module_code, kind, row_id)
    )`,
  ],
  [
    // The code a weighing scale prints on the labels of a loose item, looked up at each scan.
    // Rows cached before it was known have none until the service sends the product again.
    { table: 'products', column: 'scale_code', definition: "TEXT NOT NULL DEFAULT ''" },
    "CREATE INDEX IF NOT EXISTS idx_products_scale_code ON products (org_id, module_code, scale_code) WHERE scale_code <> ''",
  ],
  [
    // Every opening of the cash drawer without a sale: when, by whom, in which store.
    `CREATE TABLE IF NOT EXISTS drawer_openings (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      opened_at TEXT NOT NULL,
      user_id TEXT NOT NULL,
      user_name TEXT NOT NULL,
      store_id TEXT NOT NULL,
      printer TEXT NOT NULL
    )`,
  ],
  [
    // This terminal's own final sales with their lines, and the credit notes it made against
    // them, kept for the last 90 days: a bill of this terminal can be taken back while the
    // service is out of reach. Sales saved before this step are not in it.
    `CREATE TABLE IF NOT EXISTS final_sales_record (
      org_id TEXT NOT NULL,
      module_code TEXT NOT NULL,
      invoice_number TEXT NOT NULL,
      sold_at TEXT NOT NULL,
      grand_total REAL NOT NULL DEFAULT 0,
      payload TEXT NOT NULL,
      PRIMARY KEY (org_id, invoice_number)
    )`,
    'CREATE INDEX IF NOT EXISTS idx_final_sales_record_sold ON final_sales_record (sold_at)',
    `CREATE TABLE IF NOT EXISTS credit_notes_record (
      org_id TEXT NOT NULL,
      module_code TEXT NOT NULL,
      credit_note_number TEXT NOT NULL,
      invoice_number TEXT NOT NULL,
      created_at TEXT NOT NULL,
      grand_total REAL NOT NULL DEFAULT 0,
      payload TEXT NOT NULL,
      PRIMARY KEY (org_id, credit_note_number)
    )`,
    'CREATE INDEX IF NOT EXISTS idx_credit_notes_record_invoice ON credit_notes_record (org_id, invoice_number)',
    // Credit notes are numbered from a pool of their own beside the invoice pool; the pool kept
    // so far holds invoice numbers.
    { table: 'invoice_pool', column: 'series', definition: "TEXT NOT NULL DEFAULT 'invoice'" },
  ],
  [
    // The counter's shifts: one open shift per terminal and store, with its opening float, the
    // cash taken in and out of the drawer, and the Z report that closes it. Amounts are paise.
    // Each row queues its own upload in the statement that writes it (the triggers below), so a
    // shift, a movement or a Z report is never kept without its upload, nor queued without being
    // kept; and writing a Z report closes its shift in that same statement. A shift spans the
    // store's modules: each record goes up with the workspace it was made in.
    `CREATE TABLE IF NOT EXISTS shifts (
      id TEXT PRIMARY KEY,
      org_id TEXT NOT NULL,
      module_code TEXT NOT NULL,
      device_id TEXT NOT NULL,
      cashier_id TEXT NOT NULL,
      cashier_name TEXT NOT NULL,
      opened_at TEXT NOT NULL,
      opening_float INTEGER NOT NULL CHECK (opening_float >= 0),
      queue_id TEXT NOT NULL,
      closed_at TEXT,
      z_number INTEGER
    )`,
    'CREATE UNIQUE INDEX IF NOT EXISTS idx_shifts_open ON shifts (org_id, device_id) WHERE closed_at IS NULL',
    `CREATE TABLE IF NOT EXISTS cash_movements (
      id TEXT PRIMARY KEY,
      shift_id TEXT NOT NULL,
      module_code TEXT NOT NULL,
      kind TEXT NOT NULL CHECK (kind IN ('in', 'out')),
      amount INTEGER NOT NULL CHECK (amount > 0),
      reason TEXT NOT NULL,
      created_at TEXT NOT NULL,
      queue_id TEXT NOT NULL
    )`,
    'CREATE INDEX IF NOT EXISTS idx_cash_movements_shift ON cash_movements (shift_id, created_at)',
    `CREATE TABLE IF NOT EXISTS z_reports (
      shift_id TEXT PRIMARY KEY,
      org_id TEXT NOT NULL,
      device_id TEXT NOT NULL,
      z_number INTEGER NOT NULL,
      closed_at TEXT NOT NULL,
      payload TEXT NOT NULL,
      queue_id TEXT NOT NULL,
      UNIQUE (org_id, device_id, z_number)
    )`,
    `CREATE TRIGGER IF NOT EXISTS shift_opening_queued AFTER INSERT ON shifts BEGIN
      INSERT INTO sync_queue (id, op_type, payload, status, retries, error, created_at)
      VALUES (NEW.queue_id, 'shift.open', json_object('orgId', NEW.org_id, 'moduleCode', NEW.module_code,
        'shiftId', NEW.id, 'openedAt', NEW.opened_at, 'cashierName', NEW.cashier_name,
        'openingFloat', NEW.opening_float), 'pending', 0, NULL, NEW.opened_at);
    END`,
    `CREATE TRIGGER IF NOT EXISTS cash_movement_queued AFTER INSERT ON cash_movements BEGIN
      INSERT INTO sync_queue (id, op_type, payload, status, retries, error, created_at)
      SELECT NEW.queue_id, 'shift.cashMovement', json_object('orgId', org_id, 'moduleCode', NEW.module_code,
        'shiftId', id, 'openedAt', opened_at, 'movementId', NEW.id, 'kind', NEW.kind, 'amount', NEW.amount,
        'reason', NEW.reason, 'createdAt', NEW.created_at), 'pending', 0, NULL, NEW.created_at
      FROM shifts WHERE id = NEW.shift_id;
    END`,
    `CREATE TRIGGER IF NOT EXISTS z_report_closes_shift AFTER INSERT ON z_reports BEGIN
      UPDATE shifts SET closed_at = NEW.closed_at, z_number = NEW.z_number WHERE id = NEW.shift_id;
      UPDATE z_reports SET payload = json_set(payload, '$.zNumber', NEW.z_number) WHERE shift_id = NEW.shift_id;
      INSERT INTO sync_queue (id, op_type, payload, status, retries, error, created_at)
      VALUES (NEW.queue_id, 'shift.zReport', json_set(NEW.payload, '$.zNumber', NEW.z_number), 'pending', 0, NULL, NEW.closed_at);
    END`,
  ],
  [
    // The search indexes were keyed by rowid; they are now keyed by each row's place in name
    // order and made again, from the tables, when the file is next prepared for searching.
    ...['products', 'customers'].flatMap((table) => [
      ...['insert', 'delete', 'update'].map((change) => `DROP TRIGGER IF EXISTS ${table}_search_${change}`),
      `DROP TABLE IF EXISTS ${table}_search`,
    ]),
  ],
];
