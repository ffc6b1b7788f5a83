// The cached products whose barcode is exactly a scanned text, through the barcode index: a
// scan must never pick a product whose barcode merely contains what was scanned.
import { platform } from '../platform';
import type { Platform } from '../platform';
import type { ServiceRecord } from './catalogueRows';
import { readJsonObject } from './jsonObject';
import { openDatabase } from './localDatabase';

// Through the barcode index by name: asked to order by name, the planner would otherwise walk the
// whole workspace in name order looking for the barcode, half a second for a scan in a catalogue
// of 100,000 products.
export const BARCODE_LOOKUP = `SELECT payload FROM products INDEXED BY idx_products_lookup
  WHERE org_id = ? AND module_code = ? AND barcode = ? ORDER BY name ASC LIMIT 10`;

// The scale code of a loose item, printed inside its weighing-scale labels.
export const SCALE_CODE_LOOKUP = `SELECT payload FROM products INDEXED BY idx_products_scale_code
  WHERE org_id = ? AND module_code = ? AND scale_code = ? AND scale_code <> '' ORDER BY name ASC LIMIT 10`;

async function productsWhere(statement: string, orgId: string, moduleCode: string, key: string, p: Platform): Promise<ServiceRecord[]> {
  const text = key.trim();
  if (!text) return [];
  const db = await openDatabase(p);
  if (!db) return [];
  const rows = await db.select(statement, [orgId, moduleCode, text]);
  return rows.map((row) => readJsonObject(row.payload)).filter((record) => record !== null);
}

export function productsWithBarcode(orgId: string, moduleCode: string, barcode: string, p: Platform = platform()): Promise<ServiceRecord[]> {
  return productsWhere(BARCODE_LOOKUP, orgId, moduleCode, barcode, p);
}

export function productsWithScaleCode(orgId: string, moduleCode: string, scaleCode: string, p: Platform = platform()): Promise<ServiceRecord[]> {
  return productsWhere(SCALE_CODE_LOOKUP, orgId, moduleCode, scaleCode, p);
}
