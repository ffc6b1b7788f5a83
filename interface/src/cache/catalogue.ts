// The products and customers of each workspace, kept so that the terminal can search and bill
// while the billing service is out of reach. A list of records (a downloaded page) is written
// as one batch per table, all of it or none.
import { platform } from '../platform';
import type { Platform, SqlValue } from '../platform';
import { customerRow, productRow } from './catalogueRows';
import type { ServiceRecord } from './catalogueRows';
import { readJsonObject } from './jsonObject';
import { openDatabase } from './localDatabase';
import type { LocalDatabase } from './localDatabase';
import { oneAtATime } from './oneAtATime';
import { pendingCount } from './pendingCount';
import { CUSTOMER_SEARCH, keepSearchOrder, PRODUCT_SEARCH, searchRows } from './searchIndex';
import type { SearchedTable } from './searchIndex';
import { workspaceSyncState } from './workspaceSyncState';

export type { ServiceRecord } from './catalogueRows';
type RecordOrText = ServiceRecord | string;

const PRODUCT_COLUMNS = [
  'variant_id', 'product_id', 'org_id', 'module_code', 'barcode', 'name', 'brand', 'category', 'unit',
  'size', 'color', 'rate', 'mrp', 'stock', 'tax_rate', 'hsn', 'scale_code', 'module_data', 'server_updated_at', 'payload',
] as const;
const CUSTOMER_COLUMNS = [
  'id', 'org_id', 'module_code', 'name', 'phone', 'email', 'gstin', 'customer_type', 'server_updated_at', 'payload',
] as const;

/** Insert, or on a known key replace every column but the key and those kept. */
function upsertStatement(table: string, columns: readonly string[], kept: readonly string[] = []): string {
  const [key, ...others] = columns;
  const replaced = others.filter((column) => !kept.includes(column)).map((column) => `${column} = excluded.${column}`);
  return `INSERT INTO ${table} (${columns.join(', ')}) VALUES (${columns.map(() => '?').join(', ')})`
    + ` ON CONFLICT (${key}) DO UPDATE SET ${replaced.join(', ')}`;
}

const UPSERT_PRODUCT = upsertStatement('products', PRODUCT_COLUMNS);
// A product written back after a quick-add may already have come from the service: it keeps
// the workspace and update time the service gave it.
const UPSERT_PRODUCT_KEEPING_ORIGIN = upsertStatement('products', PRODUCT_COLUMNS, ['org_id', 'module_code', 'server_updated_at']);
const UPSERT_CUSTOMER = upsertStatement('customers', CUSTOMER_COLUMNS);

function valuesOf<Row>(row: Row, columns: readonly (keyof Row)[]): SqlValue[] {
  return columns.map((column) => row[column] as SqlValue);
}

function productValues(records: RecordOrText[], orgId: string, moduleCode: string): SqlValue[][] {
  return records.map((record) => valuesOf(productRow(record, orgId, moduleCode), PRODUCT_COLUMNS));
}

function customerValues(records: RecordOrText[], orgId: string, moduleCode: string): SqlValue[][] {
  return records.map((record) => valuesOf(customerRow(record, orgId, moduleCode), CUSTOMER_COLUMNS));
}

// A list (a downloaded page) is written in one batch: all of its rows or none of them. Every
// record is normalised before anything is written, so one that cannot be read fails the list.
// Rows written lose their place in the search order; once many have, the places are numbered again.
async function writeAll(db: LocalDatabase, searched: SearchedTable, statement: string, rows: SqlValue[][]): Promise<void> {
  if (!rows.length) return;
  await db.executeBatch(statement, rows);
  if (db.searchIndexed) await keepSearchOrder(db, searched);
}

async function writeProducts(db: LocalDatabase, records: RecordOrText[], orgId: string, moduleCode: string): Promise<void> {
  await writeAll(db, PRODUCT_SEARCH, UPSERT_PRODUCT, productValues(records, orgId, moduleCode));
}

async function writeCustomers(db: LocalDatabase, records: RecordOrText[], orgId: string, moduleCode: string): Promise<void> {
  await writeAll(db, CUSTOMER_SEARCH, UPSERT_CUSTOMER, customerValues(records, orgId, moduleCode));
}

/** How many records were given; 0 when there is no database. */
export async function upsertProducts(records: RecordOrText[], orgId: string, moduleCode: string, p: Platform = platform()): Promise<number> {
  const db = await openDatabase(p);
  if (!db) return 0;
  await writeProducts(db, records, orgId, moduleCode);
  return records.length;
}

export async function upsertCustomers(records: RecordOrText[], orgId: string, moduleCode: string, p: Platform = platform()): Promise<number> {
  const db = await openDatabase(p);
  if (!db) return 0;
  await writeCustomers(db, records, orgId, moduleCode);
  return records.length;
}

export function upsertCustomer(record: RecordOrText, orgId: string, moduleCode: string, p: Platform = platform()): Promise<number> {
  return upsertCustomers([record], orgId, moduleCode, p);
}

/** The record it was given, or null when there is no database. */
export async function upsertProduct<R extends RecordOrText>(record: R, orgId: string, moduleCode: string, p: Platform = platform()): Promise<R | null> {
  const db = await openDatabase(p);
  if (!db) return null;
  await db.execute(UPSERT_PRODUCT_KEEPING_ORIGIN, valuesOf(productRow(record, orgId, moduleCode), PRODUCT_COLUMNS));
  if (db.searchIndexed) await keepSearchOrder(db, PRODUCT_SEARCH);
  return record;
}

function rowLimit(limit: number | undefined, fallback: number): number {
  return limit !== undefined && Number.isFinite(limit) ? Math.max(0, Math.trunc(limit)) : fallback;
}

// A row the cache cannot read back is left out rather than failing the whole search.
function parsedPayloads(rows: { payload?: SqlValue }[]): ServiceRecord[] {
  return rows.map((row) => readJsonObject(row.payload)).filter((record) => record !== null);
}

// The query always travels as a bound value.
async function search(searched: SearchedTable, orgId: string, moduleCode: string, query: string, limit: number,
  p: Platform): Promise<ServiceRecord[]> {
  const text = (query ?? '').trim();
  if (!text) return [];
  const db = await openDatabase(p);
  if (!db) return [];
  return parsedPayloads(await searchRows(db, searched, db.searchIndexed, orgId, moduleCode, text, limit));
}

export function searchProducts(orgId: string, moduleCode: string, query: string, limit?: number, p: Platform = platform()): Promise<ServiceRecord[]> {
  return search(PRODUCT_SEARCH, orgId, moduleCode, query, rowLimit(limit, 25), p);
}

export function searchCustomers(orgId: string, moduleCode: string, query: string, limit?: number, p: Platform = platform()): Promise<ServiceRecord[]> {
  return search(CUSTOMER_SEARCH, orgId, moduleCode, query, rowLimit(limit, 20), p);
}

function stockAfterSale(stored: unknown, qty: unknown): number {
  const before = Number(stored ?? 0);
  const sold = Number(qty ?? 0);
  return Math.max(0, (Number.isFinite(before) ? before : 0) - (Number.isFinite(sold) ? sold : 0));
}

function payloadWithStock(payloadText: unknown, stock: number): string | null {
  const record = readJsonObject(payloadText);
  if (record === null) return null;
  record.stock = stock;
  const [firstVariant] = Array.isArray(record.variants) ? record.variants : [];
  if (typeof firstVariant === 'object' && firstVariant !== null) (firstVariant as ServiceRecord).stock = stock;
  return JSON.stringify(record);
}

/**
 * Lowers the cached stock of a variant after a sale made offline, never below 0. Two sales of
 * the same variant may overlap; the read and the write run as one step so neither is lost.
 */
export async function adjustStock(variantId: string, qty: number, p: Platform = platform()): Promise<void> {
  if (!variantId) return;
  const db = await openDatabase(p);
  if (!db) return;
  await oneAtATime(`stock:${variantId}`, async () => {
    const [row] = await db.select('SELECT stock, payload FROM products WHERE variant_id = ? LIMIT 1', [variantId]);
    if (!row) return;
    const stock = stockAfterSale(row.stock, qty);
    const payload = payloadWithStock(row.payload, stock);
    // A payload that cannot be read is left as it is; the stock column still follows the sale.
    if (payload === null) {
      await db.execute('UPDATE products SET stock = ? WHERE variant_id = ?', [stock, variantId]);
    } else {
      await db.execute('UPDATE products SET stock = ?, payload = ? WHERE variant_id = ?', [stock, payload, variantId]);
    }
  });
}

export interface CacheCounts {
  available: boolean;
  productCount: number;
  customerCount: number;
  pendingQueueCount: number;
  lastSyncAt: string;
  lastBootstrapAt: string;
  scoped: boolean;
}

async function countRows(db: LocalDatabase, table: 'products' | 'customers', orgId: string, moduleCode: string): Promise<number> {
  const [row] = await db.select(`SELECT COUNT(*) AS count FROM ${table} WHERE org_id = ? AND module_code = ?`, [orgId, moduleCode]);
  return Number(row?.count ?? 0);
}

export async function cacheCounts(orgId?: string | null, moduleCode?: string | null, p: Platform = platform()): Promise<CacheCounts> {
  const empty = { productCount: 0, customerCount: 0, pendingQueueCount: 0, lastSyncAt: '', lastBootstrapAt: '', scoped: false };
  const db = await openDatabase(p);
  if (!db) return { available: false, ...empty };
  if (!orgId || !moduleCode) return { available: true, ...empty };
  const state = await workspaceSyncState(orgId, moduleCode, p);
  return {
    available: true,
    productCount: await countRows(db, 'products', orgId, moduleCode),
    customerCount: await countRows(db, 'customers', orgId, moduleCode),
    pendingQueueCount: await pendingCount(orgId, moduleCode, p),
    lastSyncAt: state.lastSyncAt,
    lastBootstrapAt: state.lastBootstrapAt,
    scoped: true,
  };
}
