// The offline cache's tables, created on first open. There is no schema version and no
// migration: every statement is IF NOT EXISTS so that an existing file is left as it is,
// and no table declares a foreign key.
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
