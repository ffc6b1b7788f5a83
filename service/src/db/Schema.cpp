#include "db/Schema.h"

#include "db/Database.h"
#include "db/Statement.h"
#include "db/DatabaseError.h"
#include "db/Transaction.h"

#include <algorithm>
#include <array>

namespace {

// Identifiers are integer row ids; the API shows them as decimal text.
// Time stamps are ISO-8601 UTC text with milliseconds, so text order is time order.
const char* const kMigration1 = R"SQL(
CREATE TABLE organisations (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE stores (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organisations(id),
  name TEXT NOT NULL,
  invoice_prefix TEXT NOT NULL,
  next_invoice_sequence INTEGER NOT NULL DEFAULT 1,
  position INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE INDEX stores_org ON stores(org_id, position, id);
CREATE TABLE store_modules (
  store_id INTEGER NOT NULL REFERENCES stores(id),
  module_code TEXT NOT NULL,
  position INTEGER NOT NULL,
  PRIMARY KEY (store_id, module_code)
);
CREATE TABLE users (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organisations(id),
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  user_type TEXT NOT NULL,
  name TEXT NOT NULL,
  full_name TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE login_sessions (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  device_id TEXT NOT NULL,
  device_type TEXT NOT NULL,
  created_at TEXT NOT NULL,
  ended_at TEXT,
  end_reason TEXT
);
CREATE INDEX login_sessions_user ON login_sessions(user_id, ended_at);
CREATE TABLE auth_tokens (
  token_hash TEXT PRIMARY KEY,
  session_id INTEGER NOT NULL REFERENCES login_sessions(id),
  kind TEXT NOT NULL CHECK (kind IN ('access', 'refresh')),
  expires_at TEXT NOT NULL,
  used_at TEXT
);
CREATE INDEX auth_tokens_session ON auth_tokens(session_id, kind);
CREATE TABLE devices (
  org_id INTEGER NOT NULL REFERENCES organisations(id),
  device_id TEXT NOT NULL,
  device_type TEXT NOT NULL,
  registered_by INTEGER REFERENCES users(id),
  registered_at TEXT NOT NULL,
  last_seen_at TEXT NOT NULL,
  PRIMARY KEY (org_id, device_id)
);
CREATE TABLE invoice_allocations (
  id INTEGER PRIMARY KEY,
  store_id INTEGER NOT NULL REFERENCES stores(id),
  device_id TEXT NOT NULL,
  prefix TEXT NOT NULL,
  range_start INTEGER NOT NULL,
  range_end INTEGER NOT NULL,
  highest_used INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX invoice_allocations_device ON invoice_allocations(store_id, device_id, id);
CREATE TABLE invoice_reservations (
  id INTEGER PRIMARY KEY,
  store_id INTEGER NOT NULL REFERENCES stores(id),
  device_id TEXT NOT NULL,
  user_id INTEGER REFERENCES users(id),
  sequence INTEGER NOT NULL,
  invoice_number TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE (store_id, invoice_number)
);
CREATE TABLE products (
  id INTEGER PRIMARY KEY,
  store_id INTEGER NOT NULL REFERENCES stores(id),
  module_code TEXT NOT NULL,
  name TEXT NOT NULL,
  brand TEXT NOT NULL DEFAULT '',
  category TEXT NOT NULL DEFAULT '',
  unit TEXT NOT NULL DEFAULT '',
  hsn TEXT NOT NULL DEFAULT '',
  gst_percent REAL NOT NULL DEFAULT 0,
  module_data TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX products_workspace_name ON products(store_id, module_code, name);
-- One row per sellable variant. A change to a product touches its variants'
-- updated_at too, so the delta needs to look at this table only.
CREATE TABLE product_variants (
  id INTEGER PRIMARY KEY,
  product_id INTEGER NOT NULL REFERENCES products(id),
  store_id INTEGER NOT NULL REFERENCES stores(id),
  module_code TEXT NOT NULL,
  barcode TEXT NOT NULL DEFAULT '',
  size TEXT NOT NULL DEFAULT '',
  color TEXT NOT NULL DEFAULT '',
  mrp REAL NOT NULL DEFAULT 0,
  sale_price REAL NOT NULL DEFAULT 0,
  stock REAL NOT NULL DEFAULT 0,
  updated_at TEXT NOT NULL
);
CREATE INDEX product_variants_product ON product_variants(product_id);
CREATE INDEX product_variants_workspace ON product_variants(store_id, module_code, id);
CREATE INDEX product_variants_updated ON product_variants(store_id, module_code, updated_at);
CREATE INDEX product_variants_barcode ON product_variants(store_id, module_code, barcode);
-- Customers belong to the organisation: every store of it bills the same people.
CREATE TABLE customers (
  id INTEGER PRIMARY KEY,
  org_id INTEGER NOT NULL REFERENCES organisations(id),
  name TEXT NOT NULL,
  phone TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  gstin TEXT NOT NULL DEFAULT '',
  customer_type TEXT NOT NULL DEFAULT 'retail',
  address TEXT NOT NULL DEFAULT '',
  city TEXT NOT NULL DEFAULT '',
  state TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX customers_org ON customers(org_id, id);
CREATE INDEX customers_updated ON customers(org_id, updated_at);
CREATE INDEX customers_phone ON customers(org_id, phone);
-- Final bills and drafts. Ids that the terminal made offline and the service
-- never knew stay here as text, so such a sale is still recorded.
CREATE TABLE sales (
  id INTEGER PRIMARY KEY,
  store_id INTEGER NOT NULL REFERENCES stores(id),
  module_code TEXT NOT NULL,
  invoice_number TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('final', 'draft')),
  customer_id TEXT,
  customer_name TEXT NOT NULL DEFAULT '',
  customer_phone TEXT NOT NULL DEFAULT '',
  customer_gstin TEXT NOT NULL DEFAULT '',
  invoice_type TEXT NOT NULL DEFAULT 'B2C',
  tax_amount REAL NOT NULL DEFAULT 0,
  grand_total REAL NOT NULL DEFAULT 0,
  payload TEXT NOT NULL,
  device_id TEXT NOT NULL DEFAULT '',
  source TEXT NOT NULL,
  offline_created_at TEXT,
  created_by INTEGER REFERENCES users(id),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE UNIQUE INDEX sales_final_invoice ON sales(store_id, invoice_number) WHERE status = 'final';
CREATE INDEX sales_workspace ON sales(store_id, module_code, status, id);
CREATE TABLE sale_items (
  id INTEGER PRIMARY KEY,
  sale_id INTEGER NOT NULL REFERENCES sales(id),
  line_no INTEGER NOT NULL,
  product_id TEXT NOT NULL DEFAULT '',
  variant_id TEXT NOT NULL DEFAULT '',
  name TEXT NOT NULL DEFAULT '',
  qty REAL NOT NULL,
  rate REAL NOT NULL,
  payload TEXT NOT NULL
);
CREATE INDEX sale_items_sale ON sale_items(sale_id, line_no);
CREATE TABLE seeds (
  name TEXT PRIMARY KEY,
  applied_at TEXT NOT NULL
);
)SQL";

// When a device's current bootstrap run began, so that every page of the run
// answers the same server time (see DeviceStore::bootstrapServerTime).
const char* const kMigration2 = R"SQL(
ALTER TABLE devices ADD COLUMN bootstrap_started_at TEXT;
ALTER TABLE devices ADD COLUMN last_bootstrap_at TEXT;
)SQL";

// Seller details, barcode numbering and print preferences of an organisation;
// the fields and column choices of each module; the lookups that customer
// search and draft replacement make.
const char* const kMigration3 = R"SQL(
ALTER TABLE organisations ADD COLUMN address TEXT NOT NULL DEFAULT '';
ALTER TABLE organisations ADD COLUMN phone TEXT NOT NULL DEFAULT '';
ALTER TABLE organisations ADD COLUMN gstin TEXT NOT NULL DEFAULT '';
ALTER TABLE organisations ADD COLUMN logo_url TEXT NOT NULL DEFAULT '';
ALTER TABLE organisations ADD COLUMN sales_terms TEXT NOT NULL DEFAULT '';
ALTER TABLE organisations ADD COLUMN barcode_prefix TEXT NOT NULL DEFAULT 'SKU';
ALTER TABLE organisations ADD COLUMN barcode_sequence INTEGER NOT NULL DEFAULT 10000;
ALTER TABLE organisations ADD COLUMN print_preferences TEXT NOT NULL DEFAULT '{}';
CREATE TABLE module_setups (
  org_id INTEGER NOT NULL REFERENCES organisations(id),
  module_code TEXT NOT NULL,
  setup TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  PRIMARY KEY (org_id, module_code)
);
CREATE INDEX customers_name ON customers(org_id, name);
CREATE INDEX sales_invoice ON sales(store_id, module_code, invoice_number);
)SQL";

// Product suggestions walk a workspace's products in name order and test
// name, brand and category on the index alone, without reading the rows.
const char* const kMigration4 = R"SQL(
CREATE INDEX products_workspace_search ON products(store_id, module_code, name, brand, category);
DROP INDEX products_workspace_name;
)SQL";

// Substring suggestions narrow the products to those a trigram index says may
// contain the text; LIKE still decides. Triggers keep the indexes in step with
// every writer, and the rebuild fills them from the rows already stored.
const char* const kMigration5 = R"SQL(
CREATE VIRTUAL TABLE product_search USING fts5(name, brand, category, content='products', content_rowid='id', tokenize='trigram');
CREATE TRIGGER product_search_insert AFTER INSERT ON products BEGIN
  INSERT INTO product_search (rowid, name, brand, category) VALUES (new.id, new.name, new.brand, new.category);
END;
CREATE TRIGGER product_search_delete AFTER DELETE ON products BEGIN
  INSERT INTO product_search (product_search, rowid, name, brand, category) VALUES ('delete', old.id, old.name, old.brand, old.category);
END;
CREATE TRIGGER product_search_update AFTER UPDATE OF id, name, brand, category ON products BEGIN
  INSERT INTO product_search (product_search, rowid, name, brand, category) VALUES ('delete', old.id, old.name, old.brand, old.category);
  INSERT INTO product_search (rowid, name, brand, category) VALUES (new.id, new.name, new.brand, new.category);
END;
CREATE VIRTUAL TABLE barcode_search USING fts5(barcode, content='product_variants', content_rowid='id', tokenize='trigram');
CREATE TRIGGER barcode_search_insert AFTER INSERT ON product_variants BEGIN
  INSERT INTO barcode_search (rowid, barcode) VALUES (new.id, new.barcode);
END;
CREATE TRIGGER barcode_search_delete AFTER DELETE ON product_variants BEGIN
  INSERT INTO barcode_search (barcode_search, rowid, barcode) VALUES ('delete', old.id, old.barcode);
END;
CREATE TRIGGER barcode_search_update AFTER UPDATE OF id, barcode ON product_variants BEGIN
  INSERT INTO barcode_search (barcode_search, rowid, barcode) VALUES ('delete', old.id, old.barcode);
  INSERT INTO barcode_search (rowid, barcode) VALUES (new.id, new.barcode);
END;
INSERT INTO product_search (product_search) VALUES ('rebuild');
INSERT INTO barcode_search (barcode_search) VALUES ('rebuild');
)SQL";

// Brand and category repeat across thousands of products: in the trigram
// index they made a text like a category name as costly as its most common
// letters. Names alone stay in the index; suggestions read a workspace's few
// distinct brands and categories from their own indexes, each in name order.
const char* const kMigration6 = R"SQL(
DROP TRIGGER product_search_insert;
DROP TRIGGER product_search_delete;
DROP TRIGGER product_search_update;
DROP TABLE product_search;
CREATE VIRTUAL TABLE product_name_search USING fts5(name, content='products', content_rowid='id', tokenize='trigram');
CREATE TRIGGER product_name_search_insert AFTER INSERT ON products BEGIN
  INSERT INTO product_name_search (rowid, name) VALUES (new.id, new.name);
END;
CREATE TRIGGER product_name_search_delete AFTER DELETE ON products BEGIN
  INSERT INTO product_name_search (product_name_search, rowid, name) VALUES ('delete', old.id, old.name);
END;
CREATE TRIGGER product_name_search_update AFTER UPDATE OF id, name ON products BEGIN
  INSERT INTO product_name_search (product_name_search, rowid, name) VALUES ('delete', old.id, old.name);
  INSERT INTO product_name_search (rowid, name) VALUES (new.id, new.name);
END;
INSERT INTO product_name_search (product_name_search) VALUES ('rebuild');
CREATE INDEX products_workspace_brand ON products(store_id, module_code, brand, name);
CREATE INDEX products_workspace_category ON products(store_id, module_code, category, name);
)SQL";

// The e-invoice details of a registered B2B bill (empty until the invoice
// registration portal has answered for it); the code a weighing scale prints
// on a loose item's labels, and the label layouts of the organisation's scales.
const char* const kMigration7 = R"SQL(
ALTER TABLE sales ADD COLUMN irn TEXT NOT NULL DEFAULT '';
ALTER TABLE sales ADD COLUMN ack_no TEXT NOT NULL DEFAULT '';
ALTER TABLE sales ADD COLUMN ack_date TEXT NOT NULL DEFAULT '';
ALTER TABLE sales ADD COLUMN signed_qr_code TEXT NOT NULL DEFAULT '';
ALTER TABLE products ADD COLUMN scale_code TEXT NOT NULL DEFAULT '';
CREATE INDEX products_scale_code ON products(store_id, module_code, scale_code) WHERE scale_code <> '';
ALTER TABLE organisations ADD COLUMN scale_layouts TEXT NOT NULL DEFAULT '[]';
)SQL";

// A final sale keeps a digest of its content, so that another sale under its
// number is told from the same one sent again. Sales recorded before have
// none and keep counting as the same sale.
const char* const kMigration8 = R"SQL(
ALTER TABLE sales ADD COLUMN content_digest TEXT;
)SQL";

// The store's UPI id and payee name, printed as a payment QR on its bills.
const char* const kMigration9 = R"SQL(
ALTER TABLE organisations ADD COLUMN upi_id TEXT NOT NULL DEFAULT '';
ALTER TABLE organisations ADD COLUMN upi_payee_name TEXT NOT NULL DEFAULT '';
)SQL";

// Credit notes: goods taken back against a final sale, numbered in a series
// of their own per store (the organisation's credit note prefix before the
// store's invoice prefix), handed out like invoice numbers: one at a time
// online, in ranges to devices. Each line names the sale line it reverses,
// so the quantity still returnable is the sale's less every credit note's.
const char* const kMigration10 = R"SQL(
ALTER TABLE organisations ADD COLUMN credit_note_prefix TEXT NOT NULL DEFAULT 'CN-';
ALTER TABLE stores ADD COLUMN next_credit_note_sequence INTEGER NOT NULL DEFAULT 1;
ALTER TABLE invoice_allocations ADD COLUMN series TEXT NOT NULL DEFAULT 'invoice';
ALTER TABLE invoice_reservations ADD COLUMN series TEXT NOT NULL DEFAULT 'invoice';
DROP INDEX invoice_allocations_device;
CREATE INDEX invoice_allocations_device ON invoice_allocations(store_id, device_id, series, id);
CREATE TABLE credit_notes (
  id INTEGER PRIMARY KEY,
  store_id INTEGER NOT NULL REFERENCES stores(id),
  module_code TEXT NOT NULL,
  credit_note_number TEXT NOT NULL,
  sale_id INTEGER NOT NULL REFERENCES sales(id),
  invoice_number TEXT NOT NULL,
  refund_mode TEXT NOT NULL,
  tax_amount REAL NOT NULL DEFAULT 0,
  grand_total REAL NOT NULL DEFAULT 0,
  payload TEXT NOT NULL,
  content_digest TEXT NOT NULL,
  device_id TEXT NOT NULL DEFAULT '',
  source TEXT NOT NULL,
  offline_created_at TEXT,
  created_by INTEGER REFERENCES users(id),
  created_at TEXT NOT NULL,
  UNIQUE (store_id, credit_note_number)
);
CREATE INDEX credit_notes_sale ON credit_notes(sale_id, id);
CREATE INDEX credit_notes_workspace ON credit_notes(store_id, module_code, id);
CREATE TABLE credit_note_items (
  id INTEGER PRIMARY KEY,
  credit_note_id INTEGER NOT NULL REFERENCES credit_notes(id),
  sale_item_id INTEGER NOT NULL REFERENCES sale_items(id),
  qty REAL NOT NULL,
  amount REAL NOT NULL,
  payload TEXT NOT NULL
);
CREATE INDEX credit_note_items_note ON credit_note_items(credit_note_id, id);
CREATE INDEX credit_note_items_sale_item ON credit_note_items(sale_item_id);
)SQL";

// A terminal's shifts as it uploads them: the opening, each cash movement and
// the closing Z report, a row each, kept once under the terminal's own key
// for it (the shift's id, the movement's id, the Z number). A shift closes
// once: one Z report per shift of a terminal.
const char* const kMigration11 = R"SQL(
CREATE TABLE shift_records (
  id INTEGER PRIMARY KEY,
  store_id INTEGER NOT NULL REFERENCES stores(id),
  device_id TEXT NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('opening', 'cash_movement', 'z_report')),
  record_key TEXT NOT NULL,
  shift_id TEXT NOT NULL,
  business_day TEXT NOT NULL,
  payload TEXT NOT NULL,
  content_digest TEXT NOT NULL,
  created_by INTEGER REFERENCES users(id),
  created_at TEXT NOT NULL
);
CREATE UNIQUE INDEX shift_records_key ON shift_records(store_id, device_id, kind, record_key);
CREATE UNIQUE INDEX shift_records_closing ON shift_records(store_id, device_id, shift_id) WHERE kind = 'z_report';
CREATE INDEX shift_records_day ON shift_records(store_id, kind, business_day, device_id);
)SQL";

// Sign-in attempts, counted in the database so that every service process on
// it counts an account's attempts together: 'account' rows are attempts at an
// account, 'address' rows failures from a client address, at a time in
// milliseconds; rows older than the counting window are removed.
const char* const kMigration12 = R"SQL(
CREATE TABLE login_attempts (
  id INTEGER PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('account', 'address')),
  subject TEXT NOT NULL,
  at_ms INTEGER NOT NULL
);
CREATE INDEX login_attempts_subject ON login_attempts(kind, subject, at_ms);
CREATE INDEX login_attempts_age ON login_attempts(at_ms);
)SQL";

// A text of two characters has no trigram of its own. A row holds it where one
// of its trigrams begins with it, or at its very end: the trigram indexes'
// terms are read as a list (a pair's terms lie side by side), and the last two
// characters of names and barcodes are indexed, folded as LIKE folds them.
// Customers are searched by name and phone in name order on one index.
const char* const kMigration13 = R"SQL(
CREATE VIRTUAL TABLE product_name_terms USING fts5vocab(product_name_search, instance);
CREATE VIRTUAL TABLE barcode_terms USING fts5vocab(barcode_search, instance);
CREATE INDEX products_name_end ON products(store_id, module_code, lower(substr(name, -2)));
CREATE INDEX product_variants_barcode_end ON product_variants(store_id, module_code, lower(substr(barcode, -2)));
CREATE INDEX customers_name_phone ON customers(org_id, name, phone);
)SQL";

// Product suggestions read their hits in name order: one trigram index over
// every variant's name, brand, category and barcode, keyed by the variant's
// place in the order suggestions are given (workspace, name, variant), so a
// search reads only as far as its page. A variant written since the places
// were numbered loses its place and is kept on a short list every search
// tests directly; the places are numbered again when that list grows long
// (SuggestOrder). Each value is indexed with char(1) after it, so that two
// characters at its end still begin a trigram. The earlier indexes, which
// named their hits by row id, go.
const char* const kMigration14 = R"SQL(
DROP TABLE product_name_terms;
DROP TABLE barcode_terms;
DROP TRIGGER product_name_search_insert;
DROP TRIGGER product_name_search_delete;
DROP TRIGGER product_name_search_update;
DROP TABLE product_name_search;
DROP TRIGGER barcode_search_insert;
DROP TRIGGER barcode_search_delete;
DROP TRIGGER barcode_search_update;
DROP TABLE barcode_search;
DROP INDEX products_name_end;
DROP INDEX product_variants_barcode_end;
CREATE VIRTUAL TABLE suggest_search USING fts5(name, brand, category, barcode, content='', tokenize='trigram');
CREATE VIRTUAL TABLE suggest_terms USING fts5vocab(suggest_search, 'row');
CREATE TABLE suggest_places (place INTEGER PRIMARY KEY, variant_id INTEGER NOT NULL UNIQUE);
CREATE TABLE suggest_unplaced (variant_id INTEGER PRIMARY KEY);
CREATE TABLE suggest_workspaces (
  store_id INTEGER NOT NULL,
  module_code TEXT NOT NULL,
  first_place INTEGER NOT NULL,
  last_place INTEGER NOT NULL,
  PRIMARY KEY (store_id, module_code)
) WITHOUT ROWID;
CREATE TRIGGER suggest_variant_insert AFTER INSERT ON product_variants BEGIN
  INSERT INTO suggest_unplaced (variant_id) SELECT new.id WHERE NOT EXISTS (SELECT 1 FROM suggest_unplaced WHERE variant_id = new.id);
END;
CREATE TRIGGER suggest_variant_delete AFTER DELETE ON product_variants BEGIN
  DELETE FROM suggest_places WHERE variant_id = old.id;
  DELETE FROM suggest_unplaced WHERE variant_id = old.id;
END;
CREATE TRIGGER suggest_variant_update AFTER UPDATE OF id, product_id, barcode ON product_variants
WHEN old.id IS NOT new.id OR old.product_id IS NOT new.product_id OR old.barcode IS NOT new.barcode BEGIN
  DELETE FROM suggest_places WHERE variant_id = old.id;
  DELETE FROM suggest_unplaced WHERE variant_id = old.id;
  INSERT INTO suggest_unplaced (variant_id) SELECT new.id WHERE NOT EXISTS (SELECT 1 FROM suggest_unplaced WHERE variant_id = new.id);
END;
CREATE TRIGGER suggest_product_update AFTER UPDATE OF id, store_id, module_code, name, brand, category ON products
WHEN old.id IS NOT new.id OR old.store_id IS NOT new.store_id OR old.module_code IS NOT new.module_code
  OR old.name IS NOT new.name OR old.brand IS NOT new.brand OR old.category IS NOT new.category BEGIN
  DELETE FROM suggest_places WHERE variant_id IN (SELECT id FROM product_variants WHERE product_id IN (old.id, new.id));
  INSERT INTO suggest_unplaced (variant_id) SELECT id FROM product_variants WHERE product_id = new.id
    AND id NOT IN (SELECT variant_id FROM suggest_unplaced);
END;
INSERT INTO suggest_unplaced (variant_id) SELECT id FROM product_variants;
)SQL";

// PostgreSQL: the same schema, version for version. Support began when
// SQLite stood at version 9, so the first migration builds all nine at once
// and the next eight have nothing left to do. Trigram search uses pg_trgm's
// indexes where SQLite keeps FTS5 tables beside the rows.
const char* const kPostgresMigration1 = R"SQL(
CREATE EXTENSION IF NOT EXISTS pg_trgm;
-- Module data is JSON text the terminal sent; a row an older writer left
-- unreadable reads as no JSON instead of failing the whole query.
CREATE FUNCTION json_or_null(value TEXT) RETURNS JSONB LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  RETURN value::jsonb;
EXCEPTION WHEN others THEN
  RETURN NULL;
END
$$;
CREATE TABLE organisations (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  name TEXT NOT NULL,
  created_at TEXT NOT NULL,
  address TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  gstin TEXT NOT NULL DEFAULT '',
  logo_url TEXT NOT NULL DEFAULT '',
  sales_terms TEXT NOT NULL DEFAULT '',
  barcode_prefix TEXT NOT NULL DEFAULT 'SKU',
  barcode_sequence BIGINT NOT NULL DEFAULT 10000,
  print_preferences TEXT NOT NULL DEFAULT '{}',
  scale_layouts TEXT NOT NULL DEFAULT '[]',
  upi_id TEXT NOT NULL DEFAULT '',
  upi_payee_name TEXT NOT NULL DEFAULT ''
);
CREATE TABLE stores (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  org_id BIGINT NOT NULL REFERENCES organisations(id),
  name TEXT NOT NULL,
  invoice_prefix TEXT NOT NULL,
  next_invoice_sequence BIGINT NOT NULL DEFAULT 1,
  position BIGINT NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE INDEX stores_org ON stores(org_id, position, id);
CREATE TABLE store_modules (
  store_id BIGINT NOT NULL REFERENCES stores(id),
  module_code TEXT NOT NULL,
  position BIGINT NOT NULL,
  PRIMARY KEY (store_id, module_code)
);
CREATE TABLE users (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  org_id BIGINT NOT NULL REFERENCES organisations(id),
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  user_type TEXT NOT NULL,
  name TEXT NOT NULL,
  full_name TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE login_sessions (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  user_id BIGINT NOT NULL REFERENCES users(id),
  device_id TEXT NOT NULL,
  device_type TEXT NOT NULL,
  created_at TEXT NOT NULL,
  ended_at TEXT,
  end_reason TEXT
);
CREATE INDEX login_sessions_user ON login_sessions(user_id, ended_at);
CREATE TABLE auth_tokens (
  token_hash TEXT PRIMARY KEY,
  session_id BIGINT NOT NULL REFERENCES login_sessions(id),
  kind TEXT NOT NULL CHECK (kind IN ('access', 'refresh')),
  expires_at TEXT NOT NULL,
  used_at TEXT
);
CREATE INDEX auth_tokens_session ON auth_tokens(session_id, kind);
CREATE TABLE devices (
  org_id BIGINT NOT NULL REFERENCES organisations(id),
  device_id TEXT NOT NULL,
  device_type TEXT NOT NULL,
  registered_by BIGINT REFERENCES users(id),
  registered_at TEXT NOT NULL,
  last_seen_at TEXT NOT NULL,
  bootstrap_started_at TEXT,
  last_bootstrap_at TEXT,
  PRIMARY KEY (org_id, device_id)
);
CREATE TABLE invoice_allocations (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  store_id BIGINT NOT NULL REFERENCES stores(id),
  device_id TEXT NOT NULL,
  prefix TEXT NOT NULL,
  range_start BIGINT NOT NULL,
  range_end BIGINT NOT NULL,
  highest_used BIGINT NOT NULL DEFAULT 0,
  status TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX invoice_allocations_device ON invoice_allocations(store_id, device_id, id);
CREATE TABLE invoice_reservations (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  store_id BIGINT NOT NULL REFERENCES stores(id),
  device_id TEXT NOT NULL,
  user_id BIGINT REFERENCES users(id),
  sequence BIGINT NOT NULL,
  invoice_number TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE (store_id, invoice_number)
);
CREATE TABLE products (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  store_id BIGINT NOT NULL REFERENCES stores(id),
  module_code TEXT NOT NULL,
  name TEXT NOT NULL,
  brand TEXT NOT NULL DEFAULT '',
  category TEXT NOT NULL DEFAULT '',
  unit TEXT NOT NULL DEFAULT '',
  hsn TEXT NOT NULL DEFAULT '',
  gst_percent DOUBLE PRECISION NOT NULL DEFAULT 0,
  module_data TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  scale_code TEXT NOT NULL DEFAULT ''
);
CREATE INDEX products_workspace_search ON products(store_id, module_code, name, brand, category);
CREATE INDEX products_workspace_brand ON products(store_id, module_code, brand, name);
CREATE INDEX products_workspace_category ON products(store_id, module_code, category, name);
CREATE INDEX products_scale_code ON products(store_id, module_code, scale_code) WHERE scale_code <> '';
CREATE INDEX products_name_trigram ON products USING gin (name gin_trgm_ops);
CREATE INDEX products_brand_trigram ON products USING gin (brand gin_trgm_ops);
CREATE INDEX products_category_trigram ON products USING gin (category gin_trgm_ops);
CREATE TABLE product_variants (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  product_id BIGINT NOT NULL REFERENCES products(id),
  store_id BIGINT NOT NULL REFERENCES stores(id),
  module_code TEXT NOT NULL,
  barcode TEXT NOT NULL DEFAULT '',
  size TEXT NOT NULL DEFAULT '',
  color TEXT NOT NULL DEFAULT '',
  mrp DOUBLE PRECISION NOT NULL DEFAULT 0,
  sale_price DOUBLE PRECISION NOT NULL DEFAULT 0,
  stock DOUBLE PRECISION NOT NULL DEFAULT 0,
  updated_at TEXT NOT NULL
);
CREATE INDEX product_variants_product ON product_variants(product_id);
CREATE INDEX product_variants_workspace ON product_variants(store_id, module_code, id);
CREATE INDEX product_variants_updated ON product_variants(store_id, module_code, updated_at);
CREATE INDEX product_variants_barcode ON product_variants(store_id, module_code, barcode);
CREATE INDEX product_variants_barcode_trigram ON product_variants USING gin (barcode gin_trgm_ops);
CREATE TABLE customers (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  org_id BIGINT NOT NULL REFERENCES organisations(id),
  name TEXT NOT NULL,
  phone TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  gstin TEXT NOT NULL DEFAULT '',
  customer_type TEXT NOT NULL DEFAULT 'retail',
  address TEXT NOT NULL DEFAULT '',
  city TEXT NOT NULL DEFAULT '',
  state TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX customers_org ON customers(org_id, id);
CREATE INDEX customers_updated ON customers(org_id, updated_at);
CREATE INDEX customers_phone ON customers(org_id, phone);
CREATE INDEX customers_name ON customers(org_id, name);
CREATE TABLE module_setups (
  org_id BIGINT NOT NULL REFERENCES organisations(id),
  module_code TEXT NOT NULL,
  setup TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  PRIMARY KEY (org_id, module_code)
);
CREATE TABLE sales (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  store_id BIGINT NOT NULL REFERENCES stores(id),
  module_code TEXT NOT NULL,
  invoice_number TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('final', 'draft')),
  customer_id TEXT,
  customer_name TEXT NOT NULL DEFAULT '',
  customer_phone TEXT NOT NULL DEFAULT '',
  customer_gstin TEXT NOT NULL DEFAULT '',
  invoice_type TEXT NOT NULL DEFAULT 'B2C',
  tax_amount DOUBLE PRECISION NOT NULL DEFAULT 0,
  grand_total DOUBLE PRECISION NOT NULL DEFAULT 0,
  payload TEXT NOT NULL,
  device_id TEXT NOT NULL DEFAULT '',
  source TEXT NOT NULL,
  offline_created_at TEXT,
  created_by BIGINT REFERENCES users(id),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  irn TEXT NOT NULL DEFAULT '',
  ack_no TEXT NOT NULL DEFAULT '',
  ack_date TEXT NOT NULL DEFAULT '',
  signed_qr_code TEXT NOT NULL DEFAULT '',
  content_digest TEXT
);
CREATE UNIQUE INDEX sales_final_invoice ON sales(store_id, invoice_number) WHERE status = 'final';
CREATE INDEX sales_workspace ON sales(store_id, module_code, status, id);
CREATE INDEX sales_invoice ON sales(store_id, module_code, invoice_number);
CREATE TABLE sale_items (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  sale_id BIGINT NOT NULL REFERENCES sales(id),
  line_no BIGINT NOT NULL,
  product_id TEXT NOT NULL DEFAULT '',
  variant_id TEXT NOT NULL DEFAULT '',
  name TEXT NOT NULL DEFAULT '',
  qty DOUBLE PRECISION NOT NULL,
  rate DOUBLE PRECISION NOT NULL,
  payload TEXT NOT NULL
);
CREATE INDEX sale_items_sale ON sale_items(sale_id, line_no);
CREATE TABLE seeds (
  name TEXT PRIMARY KEY,
  applied_at TEXT NOT NULL
);
)SQL";


// PostgreSQL's credit notes and shifts, as SQLite's migrations 10 and 11.
const char* const kPostgresMigration10 = R"SQL(
ALTER TABLE organisations ADD COLUMN credit_note_prefix TEXT NOT NULL DEFAULT 'CN-';
ALTER TABLE stores ADD COLUMN next_credit_note_sequence BIGINT NOT NULL DEFAULT 1;
ALTER TABLE invoice_allocations ADD COLUMN series TEXT NOT NULL DEFAULT 'invoice';
ALTER TABLE invoice_reservations ADD COLUMN series TEXT NOT NULL DEFAULT 'invoice';
DROP INDEX invoice_allocations_device;
CREATE INDEX invoice_allocations_device ON invoice_allocations(store_id, device_id, series, id);
CREATE TABLE credit_notes (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  store_id BIGINT NOT NULL REFERENCES stores(id),
  module_code TEXT NOT NULL,
  credit_note_number TEXT NOT NULL,
  sale_id BIGINT NOT NULL REFERENCES sales(id),
  invoice_number TEXT NOT NULL,
  refund_mode TEXT NOT NULL,
  tax_amount DOUBLE PRECISION NOT NULL DEFAULT 0,
  grand_total DOUBLE PRECISION NOT NULL DEFAULT 0,
  payload TEXT NOT NULL,
  content_digest TEXT NOT NULL,
  device_id TEXT NOT NULL DEFAULT '',
  source TEXT NOT NULL,
  offline_created_at TEXT,
  created_by BIGINT REFERENCES users(id),
  created_at TEXT NOT NULL,
  UNIQUE (store_id, credit_note_number)
);
CREATE INDEX credit_notes_sale ON credit_notes(sale_id, id);
CREATE INDEX credit_notes_workspace ON credit_notes(store_id, module_code, id);
CREATE TABLE credit_note_items (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  credit_note_id BIGINT NOT NULL REFERENCES credit_notes(id),
  sale_item_id BIGINT NOT NULL REFERENCES sale_items(id),
  qty DOUBLE PRECISION NOT NULL,
  amount DOUBLE PRECISION NOT NULL,
  payload TEXT NOT NULL
);
CREATE INDEX credit_note_items_note ON credit_note_items(credit_note_id, id);
CREATE INDEX credit_note_items_sale_item ON credit_note_items(sale_item_id);
)SQL";

const char* const kPostgresMigration11 = R"SQL(
CREATE TABLE shift_records (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  store_id BIGINT NOT NULL REFERENCES stores(id),
  device_id TEXT NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('opening', 'cash_movement', 'z_report')),
  record_key TEXT NOT NULL,
  shift_id TEXT NOT NULL,
  business_day TEXT NOT NULL,
  payload TEXT NOT NULL,
  content_digest TEXT NOT NULL,
  created_by BIGINT REFERENCES users(id),
  created_at TEXT NOT NULL
);
CREATE UNIQUE INDEX shift_records_key ON shift_records(store_id, device_id, kind, record_key);
CREATE UNIQUE INDEX shift_records_closing ON shift_records(store_id, device_id, shift_id) WHERE kind = 'z_report';
CREATE INDEX shift_records_day ON shift_records(store_id, kind, business_day, device_id);
)SQL";

const char* const kPostgresMigration12 = R"SQL(
CREATE TABLE login_attempts (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('account', 'address')),
  subject TEXT NOT NULL,
  at_ms BIGINT NOT NULL
);
CREATE INDEX login_attempts_subject ON login_attempts(kind, subject, at_ms);
CREATE INDEX login_attempts_age ON login_attempts(at_ms);
)SQL";

// A text of two characters has no trigram of its own; written with every
// character twice it has, and the doubled name or barcode holds it exactly
// where the row holds the text. The doubled texts are kept beside the rows.
const char* const kPostgresMigration13 = R"SQL(
ALTER TABLE products ADD COLUMN name_pairs TEXT GENERATED ALWAYS AS (regexp_replace(name, '(.)', '\1\1', 'g')) STORED;
CREATE INDEX products_name_pairs ON products USING gin (name_pairs gin_trgm_ops);
ALTER TABLE product_variants ADD COLUMN barcode_pairs TEXT
  GENERATED ALWAYS AS (regexp_replace(barcode, '(.)', '\1\1', 'g')) STORED;
CREATE INDEX product_variants_barcode_pairs ON product_variants USING gin (barcode_pairs gin_trgm_ops);
)SQL";

// Suggestions read the rows that hold a text in name order, so that a common
// text stops reading once the page is full: one row for each distinct
// two- and three-character piece of a product's lower-cased name and of its
// variants' barcodes (hashed with the workspace and whether a name or a
// barcode holds it), keyed by the piece and then the product's name. Triggers keep the rows with the products and variants;
// a writer of many rows (the seeds) may defer them with the setting
// tavorin.suggest_terms_deferred and write them once at the end. The triggers
// come first: they hold off other writers until the rows of the present
// products are written, and the key is built once after them.
const char* const kPostgresMigration14 = R"SQL(
CREATE TABLE product_suggest_terms (
  term BIGINT NOT NULL,
  name TEXT NOT NULL,
  product_id BIGINT NOT NULL
);
-- The rarest piece of a text is told by the most common ones the statistics keep.
ALTER TABLE product_suggest_terms ALTER COLUMN term SET STATISTICS 1000;
CREATE FUNCTION suggest_terms_of(store BIGINT, module TEXT, names TEXT[], barcodes TEXT[]) RETURNS SETOF BIGINT
LANGUAGE sql STABLE AS $$
  SELECT DISTINCT hashtextextended(store || ':' || module || ':' || u.kind || ':' || substr(t.s, g, k.n), 0)
  FROM (SELECT 'n' AS kind, unnest(names) AS raw UNION ALL SELECT 'b', unnest(barcodes)) AS u
  CROSS JOIN LATERAL (SELECT lower(u.raw)) AS t(s)
  CROSS JOIN (VALUES (2), (3)) AS k(n) CROSS JOIN LATERAL generate_series(1, length(t.s) - k.n + 1) AS g
$$;
-- The given names' and barcodes' pieces of a product (NULL: its present name, its variants' barcodes).
CREATE FUNCTION suggest_terms_add(product BIGINT, names TEXT[], barcodes TEXT[]) RETURNS void LANGUAGE sql AS $$
  INSERT INTO product_suggest_terms (term, name, product_id)
  SELECT t, p.name, p.id FROM products p CROSS JOIN LATERAL suggest_terms_of(p.store_id, p.module_code,
    COALESCE(names, ARRAY[p.name]), COALESCE(barcodes, ARRAY(SELECT barcode FROM product_variants WHERE product_id = p.id))) AS t
  WHERE p.id = product
  ON CONFLICT DO NOTHING
$$;
-- Removes the product's rows as they were written for the given name and
-- workspace (its present barcodes and a former one included), then writes them
-- anew from its present name and barcodes.
CREATE FUNCTION suggest_terms_replace(product BIGINT, old_store BIGINT, old_module TEXT, old_name TEXT, old_barcode TEXT)
RETURNS void LANGUAGE sql AS $$
  DELETE FROM product_suggest_terms WHERE product_id = product AND name = old_name AND term IN (
    SELECT suggest_terms_of(old_store, old_module, ARRAY[old_name],
      ARRAY[old_barcode] || ARRAY(SELECT barcode FROM product_variants WHERE product_id = product)));
  SELECT suggest_terms_add(product, NULL, NULL);
$$;
CREATE FUNCTION suggest_terms_deferred() RETURNS BOOLEAN LANGUAGE sql STABLE AS $$
  SELECT COALESCE(current_setting('tavorin.suggest_terms_deferred', true), '') = 'on'
$$;
CREATE FUNCTION products_suggest_terms() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    PERFORM suggest_terms_add(NEW.id, ARRAY[NEW.name], '{}');
  ELSIF TG_OP = 'UPDATE' THEN
    PERFORM suggest_terms_replace(OLD.id, OLD.store_id, OLD.module_code, OLD.name, NULL);
    IF NEW.id <> OLD.id THEN
      PERFORM suggest_terms_add(NEW.id, NULL, NULL);
    END IF;
  ELSE
    PERFORM suggest_terms_replace(OLD.id, OLD.store_id, OLD.module_code, OLD.name, NULL);
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER products_suggest_terms_insert AFTER INSERT ON products
  FOR EACH ROW WHEN (NOT suggest_terms_deferred()) EXECUTE FUNCTION products_suggest_terms();
CREATE TRIGGER products_suggest_terms_update AFTER UPDATE ON products
  FOR EACH ROW WHEN ((OLD.id, OLD.name, OLD.store_id, OLD.module_code) IS DISTINCT FROM (NEW.id, NEW.name, NEW.store_id, NEW.module_code)
    AND NOT suggest_terms_deferred()) EXECUTE FUNCTION products_suggest_terms();
CREATE TRIGGER products_suggest_terms_delete AFTER DELETE ON products
  FOR EACH ROW WHEN (NOT suggest_terms_deferred()) EXECUTE FUNCTION products_suggest_terms();
CREATE FUNCTION product_variants_suggest_terms() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  owner products%ROWTYPE;
BEGIN
  IF TG_OP = 'INSERT' THEN
    PERFORM suggest_terms_add(NEW.product_id, '{}', ARRAY[NEW.barcode]);
    RETURN NULL;
  END IF;
  SELECT * INTO owner FROM products WHERE id = OLD.product_id;
  IF FOUND THEN
    PERFORM suggest_terms_replace(owner.id, owner.store_id, owner.module_code, owner.name, OLD.barcode);
  END IF;
  IF TG_OP = 'UPDATE' AND NEW.product_id <> OLD.product_id THEN
    PERFORM suggest_terms_add(NEW.product_id, NULL, NULL);
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER product_variants_suggest_terms_insert AFTER INSERT ON product_variants
  FOR EACH ROW WHEN (NOT suggest_terms_deferred()) EXECUTE FUNCTION product_variants_suggest_terms();
CREATE TRIGGER product_variants_suggest_terms_update AFTER UPDATE ON product_variants
  FOR EACH ROW WHEN ((OLD.barcode, OLD.product_id) IS DISTINCT FROM (NEW.barcode, NEW.product_id)
    AND NOT suggest_terms_deferred()) EXECUTE FUNCTION product_variants_suggest_terms();
CREATE TRIGGER product_variants_suggest_terms_delete AFTER DELETE ON product_variants
  FOR EACH ROW WHEN (NOT suggest_terms_deferred()) EXECUTE FUNCTION product_variants_suggest_terms();
INSERT INTO product_suggest_terms (term, name, product_id)
  SELECT DISTINCT t, p.name, p.id FROM products p CROSS JOIN LATERAL suggest_terms_of(p.store_id, p.module_code,
    ARRAY[p.name], ARRAY(SELECT barcode FROM product_variants WHERE product_id = p.id)) AS t;
ALTER TABLE product_suggest_terms ADD PRIMARY KEY (term, name, product_id);
ANALYZE product_suggest_terms;
)SQL";

const std::array<const char*, 14> kSqliteMigrations
    = { kMigration1, kMigration2, kMigration3, kMigration4, kMigration5, kMigration6, kMigration7, kMigration8,
          kMigration9, kMigration10, kMigration11, kMigration12, kMigration13, kMigration14 };

const std::array<const char*, 14> kPostgresMigrations
    = { kPostgresMigration1, "", "", "", "", "", "", "", "", kPostgresMigration10, kPostgresMigration11,
          kPostgresMigration12, kPostgresMigration13, kPostgresMigration14 };

// A migration appended for one engine is appended for the other, so a
// version number names the same schema on both.
static_assert(kSqliteMigrations.size() == kPostgresMigrations.size());

// PostgreSQL keeps the version in a table of its own; SQLite in its header.
constexpr const char* kPostgresVersionTable = "CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)";


void storeVersion(Database& db, int version)
{
    if (db.engine() == Engine::Sqlite) {
        db.execute("PRAGMA user_version = " + std::to_string(version));
        return;
    }
    db.execute("DELETE FROM schema_version");
    Statement insert(db, "INSERT INTO schema_version (version) VALUES (?)");
    insert.bind(1, version).run();
}

const char* migrationTo(Engine engine, int version)
{
    return (engine == Engine::Sqlite ? kSqliteMigrations : kPostgresMigrations)[static_cast<size_t>(version - 1)];
}

// Held while migrating, so that a second service starting on the same
// PostgreSQL database waits for the first one's migrations. (On SQLite each
// migration's immediate transaction is the lock.)
class MigrationLock {
public:
    explicit MigrationLock(Database& db)
        : m_db(db)
    {
        if (m_db.engine() == Engine::Postgres)
            m_db.execute("SELECT pg_advisory_lock(" + std::string(kLockKey) + ")");
    }
    ~MigrationLock()
    {
        try {
            if (m_db.engine() == Engine::Postgres)
                m_db.execute("SELECT pg_advisory_unlock(" + std::string(kLockKey) + ")");
        } catch (...) {
        }
    }

private:
    static constexpr const char* kLockKey = "7305200129";
    Database& m_db;
};

}

namespace Schema {

int currentVersion()
{
    return static_cast<int>(kSqliteMigrations.size());
}

int storedVersion(Database& db)
{
    Statement query(db,
        db.engine() == Engine::Sqlite ? "PRAGMA user_version" : "SELECT COALESCE(MAX(version), 0) FROM schema_version");
    query.step();
    return static_cast<int>(query.integer(0));
}

void migrate(Database& db, int targetVersion)
{
    auto lease = db.lock();
    MigrationLock migrating(db);
    if (db.engine() == Engine::Postgres)
        db.execute(kPostgresVersionTable);
    for (;;) {
        // The version is read inside the transaction, so a migration another process applied meanwhile is seen.
        Transaction tx(db);
        const int version = Schema::storedVersion(db);
        if (version > currentVersion())
            throw DatabaseError("the database has schema version " + std::to_string(version)
                + ", newer than this service knows (" + std::to_string(currentVersion())
                + "): start a newer build of the service");
        if (version >= std::min(targetVersion, currentVersion())) {
            tx.commit();
            return;
        }
        if (const char* migration = migrationTo(db.engine(), version + 1); *migration)
            db.execute(migration);
        storeVersion(db, version + 1);
        tx.commit();
    }
}

}
