// Substring search over the cached catalogue through trigram indexes, with the same results as a
// LIKE '%text%' scan. Each index mirrors the searched columns of its table through triggers, so
// every writer of the table keeps it current without knowing of it.
import type { SqlRow, SqlValue } from '../platform';

export interface SearchedTable {
  table: 'products' | 'customers';
  columns: readonly string[];
}

export const PRODUCT_SEARCH: SearchedTable = { table: 'products', columns: ['barcode', 'name', 'brand', 'category'] };
export const CUSTOMER_SEARCH: SearchedTable = { table: 'customers', columns: ['name', 'phone'] };

const indexOf = ({ table }: SearchedTable) => `${table}_search`;

function indexStatements(searched: SearchedTable): string[] {
  const { table, columns } = searched;
  const index = indexOf(searched);
  const list = columns.join(', ');
  const from = (row: 'new' | 'old') => columns.map((column) => `${row}.${column}`).join(', ');
  const add = `INSERT INTO ${index} (rowid, ${list}) VALUES (new.rowid, ${from('new')});`;
  const remove = `INSERT INTO ${index} (${index}, rowid, ${list}) VALUES ('delete', old.rowid, ${from('old')});`;
  return [
    `CREATE VIRTUAL TABLE IF NOT EXISTS ${index} USING fts5(${list}, content='${table}', tokenize='trigram')`,
    `CREATE TRIGGER IF NOT EXISTS ${index}_insert AFTER INSERT ON ${table} BEGIN ${add} END`,
    `CREATE TRIGGER IF NOT EXISTS ${index}_delete AFTER DELETE ON ${table} BEGIN ${remove} END`,
    `CREATE TRIGGER IF NOT EXISTS ${index}_update AFTER UPDATE OF ${list} ON ${table} BEGIN ${remove} ${add} END`,
  ];
}

interface Connection {
  execute(statement: string, values?: SqlValue[]): Promise<unknown>;
  select(statement: string, values?: SqlValue[]): Promise<SqlRow[]>;
}

const SEARCHED_TABLES = [PRODUCT_SEARCH, CUSTOMER_SEARCH];
// Noted in sync_meta while the indexes do not follow their tables: they are rebuilt before it goes,
// so a file left so by a stop part-way is put right when it is next opened.
const HELD_KEY = 'searchIndexesHeld';

async function rebuild(db: Connection, searched: SearchedTable): Promise<void> {
  const index = indexOf(searched);
  await db.execute(`INSERT INTO ${index} (${index}) VALUES ('rebuild')`);
}

/**
 * Creates the indexes on a file that has none (a file written before they existed, or a new one)
 * and fills any index that does not cover every row of its table, or that was held when the file
 * was last used. Answers false when the engine has no trigram index: searches then scan.
 */
export async function prepareSearchIndexes(db: Connection): Promise<boolean> {
  const [held] = await db.select('SELECT 1 AS held FROM sync_meta WHERE key = ?', [HELD_KEY]);
  for (const searched of SEARCHED_TABLES) {
    try {
      for (const statement of indexStatements(searched)) await db.execute(statement);
    } catch (failure) {
      console.warn('Offline search index unavailable, searches scan instead:', (failure as Error).message);
      return false;
    }
    const index = indexOf(searched);
    // One size row per indexed row: a difference means rows written without the index.
    const [counts] = await db.select(
      `SELECT (SELECT COUNT(*) FROM ${searched.table}) AS rowCount, (SELECT COUNT(*) FROM ${index}_docsize) AS indexedCount`,
    );
    if (held || Number(counts?.rowCount) !== Number(counts?.indexedCount)) await rebuild(db, searched);
  }
  if (held) await db.execute('DELETE FROM sync_meta WHERE key = ?', [HELD_KEY]);
  return true;
}

/**
 * Stops the indexes following their tables, for a bulk write: indexing row by row costs several
 * times what one rebuild at the end does. Searches meanwhile narrow by the index as it was, so
 * rows written since may be missed, never wrongly shown. `releaseSearchIndexes` must follow.
 */
export async function holdSearchIndexes(db: Connection): Promise<void> {
  await db.execute("INSERT OR REPLACE INTO sync_meta (key, value) VALUES (?, '1')", [HELD_KEY]);
  for (const searched of SEARCHED_TABLES) {
    for (const change of ['insert', 'delete', 'update']) await db.execute(`DROP TRIGGER IF EXISTS ${indexOf(searched)}_${change}`);
  }
}

/** Makes the indexes follow their tables again and rebuilds them from what the tables hold. */
export async function releaseSearchIndexes(db: Connection): Promise<void> {
  for (const searched of SEARCHED_TABLES) {
    for (const statement of indexStatements(searched)) await db.execute(statement);
    await rebuild(db, searched);
  }
  await db.execute('DELETE FROM sync_meta WHERE key = ?', [HELD_KEY]);
}

/**
 * The statement and values that find the workspace's rows with `text` inside any searched column,
 * ordered by name (ties by row). SQLite's LIKE decides: it ignores case for A to Z only, and % or _
 * act as wildcards. The trigram index only narrows the rows LIKE looks at, which it can do for a
 * text of three characters or more without wildcards; it folds more cases than LIKE, never fewer.
 */
export function searchStatement(searched: SearchedTable, indexed: boolean, orgId: string, moduleCode: string,
  text: string, limit: number): { statement: string; values: SqlValue[] } {
  const { table, columns } = searched;
  const index = indexOf(searched);
  const pattern = `%${text}%`;
  const matches = columns.map((column) => `t.${column} LIKE ?`).join(' OR ');
  const useIndex = indexed && [...text].length >= 3 && !/[%_]/.test(text);
  // CROSS JOIN keeps the index first: the planner would otherwise walk the workspace by name.
  const source = useIndex ? `${index} CROSS JOIN ${table} AS t ON t.rowid = ${index}.rowid` : `${table} AS t`;
  return {
    statement: `SELECT t.payload FROM ${source} WHERE ${useIndex ? `${index} MATCH ? AND ` : ''}`
      + `t.org_id = ? AND t.module_code = ? AND (${matches}) ORDER BY t.name ASC, t.rowid ASC LIMIT ?`,
    values: [...(useIndex ? [`"${text.replace(/"/g, '""')}"`] : []), orgId, moduleCode, ...columns.map(() => pattern), limit],
  };
}
