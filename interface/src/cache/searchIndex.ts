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
 * Where one way of searching hands over to the next; tests shrink them to reach every way on a
 * small catalogue.
 */
export interface SearchPlan {
  /** A text with at most this many index hits is answered from the hits. */
  fewHits: number;
  /** A text with more walks at most this many rows in name order; a common text fills the page long before. */
  walkedRows: number;
  /**
   * Then at most this many rows in name order are walked asking only whether the index named
   * each: a text common in one stretch of the names (a category, an item with many packs) fills
   * the page there without every hit being read and sorted.
   */
  hitWalkRows: number;
}

export const SEARCH_PLAN: SearchPlan = { fewHits: 1000, walkedRows: 300, hitWalkRows: 10000 };

interface Query {
  searched: SearchedTable;
  orgId: string;
  moduleCode: string;
  text: string;
  limit: number;
}

// SQLite's LIKE decides every match: it ignores case for A to Z only, and % or _ act as wildcards.
function likeTest({ searched, text }: Query): { sql: string; values: SqlValue[] } {
  return {
    sql: `(${searched.columns.map((column) => `t.${column} LIKE ?`).join(' OR ')})`,
    values: searched.columns.map(() => `%${text}%`),
  };
}

/** How every statement ends: the LIKE test that decides, then the page in name order. */
function matchingInNameOrder(query: Query): { sql: string; values: SqlValue[] } {
  const like = likeTest(query);
  return { sql: `${like.sql} ORDER BY t.name ASC, t.rowid ASC LIMIT ?`, values: [...like.values, query.limit] };
}

// Barcodes of one country and maker share their leading digits, so in a long run of digits the
// leading trigrams name most of the catalogue and reading them is most of the search's cost. The
// last digits (the item's own number) narrow as well, and every row holding the text holds them.
const NARROWING_DIGITS = 6;

/** The phrase the index is asked for: the text, or for a long run of digits its last ones. */
function matchText({ text }: Query): string {
  const phrase = /^[0-9]+$/.test(text) ? text.slice(-NARROWING_DIGITS) : text;
  return `"${phrase.replace(/"/g, '""')}"`;
}

/** The rowids the index names for the text, in any workspace: a superset of the LIKE matches. */
const hitsOf = ({ searched }: Query) => `SELECT rowid AS id FROM ${indexOf(searched)} WHERE ${indexOf(searched)} MATCH ?`;

/** The whole workspace in name order, stopping when the page is full: for texts the index cannot narrow. */
function scan(db: SearchConnection, query: Query): Promise<SqlRow[]> {
  const { searched, orgId, moduleCode } = query;
  const matching = matchingInNameOrder(query);
  return db.select(`SELECT t.payload FROM ${searched.table} AS t WHERE t.org_id = ? AND t.module_code = ? AND ${matching.sql}`,
    [orgId, moduleCode, ...matching.values]);
}

/**
 * Tests and sorts every row the index names, in the database: cheap while they are few. The
 * index folds more cases than LIKE, never fewer.
 */
function fromHits(db: SearchConnection, query: Query): Promise<SqlRow[]> {
  const { searched, orgId, moduleCode } = query;
  const matching = matchingInNameOrder(query);
  // CROSS JOIN keeps the hits first: the planner would otherwise walk the workspace by name.
  return db.select(`SELECT t.payload FROM (${hitsOf(query)}) AS hit`
    + ` CROSS JOIN ${searched.table} AS t ON t.rowid = hit.id`
    + ` WHERE t.org_id = ? AND t.module_code = ? AND ${matching.sql}`,
  [matchText(query), orgId, moduleCode, ...matching.values]);
}

/**
 * The rows of the workspace in name order before the `rows`-th name (ties included, so never
 * more than that many rows) that pass `matchingInNameOrder`: the condition after WHERE, for a
 * table aliased t. `amongHits` passes over rows the index did not name without reading them (the
 * name index holds the rowid). Unless `wanted` holds (a condition on what the statement found
 * before), the walk's bound is NULL and nothing is walked.
 */
function nameWalk(query: Query, rows: number, amongHits: boolean, wanted: { sql: string; values: SqlValue[] }):
{ sql: string; values: SqlValue[] } {
  const { searched: { table }, orgId, moduleCode } = query;
  const matching = matchingInNameOrder(query);
  return {
    sql: 't.org_id = ? AND t.module_code = ?'
      // Any text sorts before a BLOB: a workspace smaller than the walk is walked whole.
      + ` AND t.name < CASE WHEN ${wanted.sql} THEN IFNULL((SELECT name FROM ${table} WHERE org_id = ? AND module_code = ?`
      + ` ORDER BY name ASC LIMIT 1 OFFSET ?), x'') END`
      // Rows without a name sort first but fall outside a walk bounded by name; the writers never
      // leave one NULL, so such a workspace is searched through its hits.
      + ` AND NOT EXISTS (SELECT 1 FROM ${table} WHERE org_id = ? AND module_code = ? AND name IS NULL)`
      // The + keeps the hits from leading: the walk must follow the name order to stop early.
      + `${amongHits ? ` AND +t.rowid IN (${hitsOf(query)})` : ''} AND ${matching.sql}`,
    values: [orgId, moduleCode, ...wanted.values, orgId, moduleCode, rows - 1, orgId, moduleCode, ...(amongHits ? [matchText(query)] : []),
      ...matching.values],
  };
}

/**
 * Every way but the last, in one statement, so that one call answers most texts and the index's
 * first hits are read once: the count of the rows the index names (read only to `fewHits` + 1);
 * then, when they are that few, the page from them; else the page from walking the first
 * `walkedRows` names, which a text common from the start of the names fills; and only while that
 * page is short, the page from walking `hitWalkRows` names among the hits. Each part is kept
 * from running (by a condition on the parts before) unless its answer is wanted. Null when every
 * walk's page stays short, as more rows may lie beyond.
 */
async function fromHitsOrNameWalks(db: SearchConnection, query: Query, plan: SearchPlan): Promise<SqlRow[] | null> {
  const { searched: { table }, orgId, moduleCode, limit } = query;
  const matching = matchingInNameOrder(query);
  const hitCount = '(SELECT COUNT(*) FROM hit)';
  const manyHits = { sql: `${hitCount} > ?`, values: [plan.fewHits] };
  const firstNames = nameWalk(query, plan.walkedRows, false, manyHits);
  const amongHits = nameWalk(query, plan.hitWalkRows, true,
    { sql: `(SELECT COUNT(*) FROM first) < ? AND ${manyHits.sql}`, values: [limit, ...manyHits.values] });
  const rows = await db.select(`WITH hit AS MATERIALIZED (${hitsOf(query)} LIMIT ?),`
    + ` first AS MATERIALIZED (SELECT t.payload, t.name, t.rowid AS id FROM ${table} AS t WHERE ${firstNames.sql})`
    + ' SELECT COUNT(*) AS hits, NULL AS way, NULL AS payload FROM hit'
    + ` UNION ALL SELECT * FROM (SELECT NULL, 'few', t.payload FROM hit CROSS JOIN ${table} AS t ON t.rowid = hit.id`
    + ` WHERE ${hitCount} <= ? AND t.org_id = ? AND t.module_code = ? AND ${matching.sql})`
    + " UNION ALL SELECT * FROM (SELECT NULL, 'first', payload FROM first ORDER BY name ASC, id ASC)"
    + ` UNION ALL SELECT * FROM (SELECT NULL, 'amongHits', t.payload FROM ${table} AS t`
    + ` WHERE ${amongHits.sql})`,
  [matchText(query), plan.fewHits + 1, ...firstNames.values, plan.fewHits, orgId, moduleCode, ...matching.values, ...amongHits.values]);
  const [counted, ...answers] = rows;
  const ofWay = (way: string) => answers.filter((row) => row.way === way).map(({ payload }) => ({ payload }));
  if (Number(counted?.hits ?? 0) <= plan.fewHits) return ofWay('few');
  const walked = [ofWay('first'), ofWay('amongHits')].find((page) => page.length >= limit);
  return walked ?? null;
}

export interface SearchConnection {
  select(statement: string, values?: SqlValue[]): Promise<SqlRow[]>;
}

/**
 * The workspace's rows with `text` inside any searched column, ordered by name (ties by row), as
 * a LIKE scan of the workspace finds them. The index narrows a text of three characters or more
 * without wildcards: few hits are tested directly; a common text walks the name order until the
 * page is full, first testing every row, then farther passing over rows the index did not name;
 * a text common only far along that order tests every hit.
 */
export async function searchRows(db: SearchConnection, searched: SearchedTable, indexed: boolean, orgId: string,
  moduleCode: string, text: string, limit: number, plan: SearchPlan = SEARCH_PLAN): Promise<SqlRow[]> {
  const query: Query = { searched, orgId, moduleCode, text, limit };
  if (!indexed || [...text].length < 3 || /[%_]/.test(text) || limit <= 0) return scan(db, query);
  return (await fromHitsOrNameWalks(db, query, plan)) ?? fromHits(db, query);
}
