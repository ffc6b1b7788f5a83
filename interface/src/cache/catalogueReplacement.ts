// A full download replaces a workspace's catalogue without ever emptying it: pages are written
// over the rows already there while the ids they bring are noted, and only once the last page
// is in do the rows the service no longer sent go. A download that stops part-way leaves the
// previous catalogue searchable, with the rows already refreshed.
import { platform } from '../platform';
import type { Platform } from '../platform';
import { customerRow, productRow, type ServiceRecord } from './catalogueRows';
import { openDatabase } from './localDatabase';
import { holdSearchIndexes, releaseSearchIndexes } from './searchIndex';

type RecordOrText = ServiceRecord | string;
export type CatalogueKind = 'product' | 'customer';

export async function beginCatalogueReplacement(orgId: string, moduleCode: string, p: Platform = platform()): Promise<void> {
  const db = await openDatabase(p);
  if (!db) return;
  await db.execute('DELETE FROM catalogue_download_seen WHERE org_id = ? AND module_code = ?', [orgId, moduleCode]);
}

/**
 * Runs a whole download's writes with the search indexes held, and rebuilds them once at the end,
 * whether the download completes or stops.
 */
export async function withSearchIndexesHeld<T>(work: () => Promise<T>, p: Platform = platform()): Promise<T> {
  const db = await openDatabase(p);
  if (!db?.searchIndexed) return work();
  await holdSearchIndexes(db);
  let result: T;
  try {
    result = await work();
  } catch (failure) {
    // The download's own failure is the one to report; a file left held is rebuilt when next opened.
    await releaseSearchIndexes(db).catch((problem) => console.warn('Offline search index rebuild failed:', (problem as Error).message));
    throw failure;
  }
  await releaseSearchIndexes(db);
  return result;
}

function rowIds(kind: CatalogueKind, records: RecordOrText[], orgId: string, moduleCode: string): string[] {
  const ids = records.map((record) => (kind === 'product'
    ? productRow(record, orgId, moduleCode).variant_id
    : customerRow(record, orgId, moduleCode).id));
  return ids.filter((id): id is string => typeof id === 'string' && id !== '');
}

/** Notes the rows of one downloaded page, in one statement. */
export async function noteDownloadedRows(kind: CatalogueKind, records: RecordOrText[], orgId: string, moduleCode: string,
  p: Platform = platform()): Promise<void> {
  const ids = rowIds(kind, records, orgId, moduleCode);
  if (ids.length === 0) return;
  const db = await openDatabase(p);
  if (!db) return;
  await db.execute(
    `INSERT OR IGNORE INTO catalogue_download_seen (org_id, module_code, kind, row_id)
     SELECT ?, ?, ?, value FROM json_each(?)`,
    [orgId, moduleCode, kind, JSON.stringify(ids)],
  );
}

/**
 * Removes the workspace's rows the completed download did not bring. Records made offline
 * (temp ids) stay until their upload replaces them.
 */
export async function pruneRowsNotDownloaded(orgId: string, moduleCode: string, p: Platform = platform()): Promise<void> {
  const db = await openDatabase(p);
  if (!db) return;
  const unseen = (table: string, key: string, kind: CatalogueKind) => db.execute(
    `DELETE FROM ${table} WHERE org_id = ?1 AND module_code = ?2 AND ${key} NOT LIKE 'temp-%'
       AND ${key} NOT IN (SELECT row_id FROM catalogue_download_seen WHERE org_id = ?1 AND module_code = ?2 AND kind = ?3)`,
    [orgId, moduleCode, kind],
  );
  await unseen('products', 'variant_id', 'product');
  await unseen('customers', 'id', 'customer');
  await beginCatalogueReplacement(orgId, moduleCode, p);
}
