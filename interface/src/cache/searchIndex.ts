// Substring search over the cached catalogue through trigram indexes, with the same results as a
// LIKE '%text%' scan ordered by name. Each table's index is keyed by the rows' places in name
// order, numbered when the index is built: the hits read in key order are the matching rows in
// name order, so a search reads only as far as its page. A row written since (added, or changed
// in a searched column) loses its place and is kept in a short list that every search tests
// directly; once that list grows long, the places are numbered again.
import type { SqlRow, SqlValue } from '../platform';

export interface SearchedTable {
  table: 'products' | 'customers';
  columns: readonly string[];
}

export const PRODUCT_SEARCH: SearchedTable = { table: 'products', columns: ['barcode', 'name', 'brand', 'category'] };
export const CUSTOMER_SEARCH: SearchedTable = { table: 'customers', columns: ['name', 'phone'] };

const indexOf = ({ table }: SearchedTable) => `${table}_search`;
/** Each numbered row's place in name order (the index's key) and its rowid. */
const placesOf = ({ table }: SearchedTable) => `${table}_search_order`;
/** The rowids of the rows written since the places were numbered. */
const unplacedOf = ({ table }: SearchedTable) => `${table}_search_unordered`;
/** The index's trigrams, for the texts of two characters. */
const termsOf = ({ table }: SearchedTable) => `${table}_search_terms`;

// Every value is indexed with this character after it, so that two characters at a value's end
// still begin a trigram: the index can then name the rows holding any two characters.
const END = 'char(1)';

/**
 * Once this many rows have lost their place, the places are numbered again: every search tests
 * each of them, and numbering a large catalogue holds the database for a second or two.
 */
export const UNPLACED_LIMIT = 500;

function indexStatements(searched: SearchedTable): string[] {
  const { table, columns } = searched;
  const changed = columns.map((column) => `old.${column} IS NOT new.${column}`).join(' OR ');
  const unplace = (row: 'new' | 'old') => `DELETE FROM ${placesOf(searched)} WHERE id = ${row}.rowid;`;
  // Not INSERT OR IGNORE: the conflict clause of the statement that fired the trigger (an upsert's) would override it.
  const unplaced = `INSERT INTO ${unplacedOf(searched)} (id) SELECT new.rowid`
    + ` WHERE NOT EXISTS (SELECT 1 FROM ${unplacedOf(searched)} WHERE id = new.rowid);`;
  return [
    `CREATE VIRTUAL TABLE IF NOT EXISTS ${indexOf(searched)} USING fts5(${columns.join(', ')}, content='', tokenize='trigram')`,
    `CREATE VIRTUAL TABLE IF NOT EXISTS ${termsOf(searched)} USING fts5vocab(${indexOf(searched)}, 'row')`,
    `CREATE TABLE IF NOT EXISTS ${placesOf(searched)} (position INTEGER PRIMARY KEY, id INTEGER NOT NULL UNIQUE)`,
    `CREATE TABLE IF NOT EXISTS ${unplacedOf(searched)} (id INTEGER PRIMARY KEY)`,
    `CREATE TRIGGER IF NOT EXISTS ${indexOf(searched)}_insert AFTER INSERT ON ${table}`
      + ` BEGIN ${unplaced} END`,
    `CREATE TRIGGER IF NOT EXISTS ${indexOf(searched)}_delete AFTER DELETE ON ${table}`
      + ` BEGIN ${unplace('old')} DELETE FROM ${unplacedOf(searched)} WHERE id = old.rowid; END`,
    // A row's place follows its workspace and name; its index entry, every searched column. A
    // write that changes none of them keeps the place.
    `CREATE TRIGGER IF NOT EXISTS ${indexOf(searched)}_update AFTER UPDATE OF org_id, module_code, ${columns.join(', ')} ON ${table}`
      + ` WHEN old.org_id IS NOT new.org_id OR old.module_code IS NOT new.module_code OR ${changed}`
      + ` BEGIN ${unplace('old')} ${unplaced} END`,
  ];
}

/**
 * The statements that number every row's place in name order and build the index from them,
 * with nothing left unplaced. Entries of rows that lost their place stay in the index until
 * then; their keys name no row.
 */
export function numberingStatements(searched: SearchedTable): string[] {
  const { table, columns } = searched;
  const index = indexOf(searched);
  return [
    `INSERT INTO ${index} (${index}) VALUES ('delete-all')`,
    `DELETE FROM ${placesOf(searched)}`,
    `DELETE FROM ${unplacedOf(searched)}`,
    // The order of every search's page: by workspace, then name (rows without one first), then rowid.
    `INSERT INTO ${placesOf(searched)} (position, id)`
      + ` SELECT row_number() OVER (ORDER BY org_id, module_code, name, rowid), rowid FROM ${table}`,
    `INSERT INTO ${index} (rowid, ${columns.join(', ')})`
      + ` SELECT place.position, ${columns.map((column) => `t.${column} || ${END}`).join(', ')}`
      + ` FROM ${placesOf(searched)} AS place CROSS JOIN ${table} AS t ON t.rowid = place.id`,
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
  for (const statement of numberingStatements(searched)) await db.execute(statement);
}

/** Numbers the places again when too many rows have lost theirs. */
export async function keepSearchOrder(db: Connection, searched: SearchedTable, limit = UNPLACED_LIMIT): Promise<void> {
  const [counted] = await db.select(`SELECT COUNT(*) AS unplaced FROM ${unplacedOf(searched)}`);
  if (Number(counted?.unplaced ?? 0) > limit) await rebuild(db, searched);
}

/**
 * Creates the indexes on a file that has none (a file written before they existed, or a new one)
 * and builds any index whose places do not account for every row of its table, that was held
 * when the file was last used, or that has many rows without a place. Answers false when the
 * engine has no trigram index: searches then scan.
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
    // Every row has a place or is listed without one: a difference means rows written without the triggers.
    const [counts] = await db.select(`SELECT (SELECT COUNT(*) FROM ${searched.table}) AS rowCount,`
      + ` (SELECT COUNT(*) FROM ${placesOf(searched)}) + (SELECT COUNT(*) FROM ${unplacedOf(searched)}) AS accounted,`
      + ` (SELECT COUNT(*) FROM ${unplacedOf(searched)}) AS unplaced`);
    if (held || Number(counts?.rowCount) !== Number(counts?.accounted) || Number(counts?.unplaced) > UNPLACED_LIMIT) {
      await rebuild(db, searched);
    }
  }
  if (held) await db.execute('DELETE FROM sync_meta WHERE key = ?', [HELD_KEY]);
  return true;
}

/**
 * Stops the indexes following their tables, for a bulk write: following row by row costs several
 * times what one rebuild at the end does. Searches meanwhile read the index as it was, so rows
 * written since may be missed or shown in their old order. `releaseSearchIndexes` must follow.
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

interface Query {
  searched: SearchedTable;
  orgId: string;
  moduleCode: string;
  text: string;
  limit: number;
}

export interface SearchConnection {
  select(statement: string, values?: SqlValue[]): Promise<SqlRow[]>;
}

// SQLite's LIKE decides every match: it ignores case for A to Z only, and % or _ act as wildcards.
function likeTest({ searched, text }: Query): { sql: string; values: SqlValue[] } {
  return {
    sql: `(${searched.columns.map((column) => `t.${column} LIKE ?`).join(' OR ')})`,
    values: searched.columns.map(() => `%${text}%`),
  };
}

/** The rows of the workspace, aliased t, that the LIKE test passes. */
function matching(query: Query): { sql: string; values: SqlValue[] } {
  const like = likeTest(query);
  return { sql: `t.org_id = ? AND t.module_code = ? AND ${like.sql}`, values: [query.orgId, query.moduleCode, ...like.values] };
}

/** The whole workspace in name order, stopping when the page is full: for texts the index cannot narrow. */
function scan(db: SearchConnection, query: Query): Promise<SqlRow[]> {
  const found = matching(query);
  return db.select(`SELECT t.payload FROM ${query.searched.table} AS t WHERE ${found.sql} ORDER BY t.name ASC, t.rowid ASC LIMIT ?`,
    [...found.values, query.limit]);
}

// Barcodes of one country and maker share their leading digits, so in a long run of digits the
// leading trigrams name most of the catalogue and reading them is most of the search's cost. The
// last digits (the item's own number) narrow as well, and every row holding the text holds them.
const NARROWING_DIGITS = 6;

const phrase = (text: string) => `"${text.replace(/"/g, '""')}"`;

/**
 * What the index is asked for, as a value bound to the statement: the text, or for a long run
 * of digits its last ones. Two characters are no trigram: the index is asked for every trigram
 * they begin, read from its list of trigrams (which case folds A to Z as LIKE does).
 */
function matchExpression(query: Query): { sql: string; values: SqlValue[] } {
  const { text } = query;
  if ([...text].length === 2) {
    const start = text.toLowerCase();
    return {
      sql: `(SELECT IFNULL(group_concat('"' || replace(term, '"', '""') || '"', ' OR '), '""') FROM ${termsOf(query.searched)}`
        + ' WHERE term >= ? AND term < ?)',
      values: [start, `${start}\u{10FFFF}`],
    };
  }
  return { sql: '?', values: [phrase(/^[0-9]+$/.test(text) ? text.slice(-NARROWING_DIGITS) : text)] };
}

/**
 * The page from the index, in one statement: the placed rows it names, read in the order of
 * their places (name order) only until the page is full, together with every unplaced row that
 * matches; the two lists merged by name.
 */
function fromIndex(db: SearchConnection, query: Query): Promise<SqlRow[]> {
  const { searched, limit } = query;
  const { table } = searched;
  const index = indexOf(searched);
  const found = matching(query);
  const match = matchExpression(query);
  return db.select('SELECT payload FROM ('
    + ` SELECT * FROM (SELECT t.payload, t.name, t.rowid AS id FROM ${index} AS hit`
    + ` CROSS JOIN ${placesOf(searched)} AS place ON place.position = hit.rowid CROSS JOIN ${table} AS t ON t.rowid = place.id`
    + ` WHERE ${index} MATCH ${match.sql} AND ${found.sql} ORDER BY hit.rowid LIMIT ?)`
    + ` UNION ALL SELECT t.payload, t.name, t.rowid FROM ${unplacedOf(searched)} AS unplaced`
    + ` CROSS JOIN ${table} AS t ON t.rowid = unplaced.id WHERE ${found.sql}`
    + ') ORDER BY name ASC, id ASC LIMIT ?',
  [...match.values, ...found.values, limit, ...found.values, limit]);
}

/** Texts the index answers: two characters of A to Z, digits and signs, or three or more; no wildcards. */
function indexable(text: string): boolean {
  const length = [...text].length;
  if (/[%_]/.test(text)) return false;
  // Case beyond A to Z folds differently in the index's list of trigrams and in LIKE.
  return length >= 3 || (length === 2 && /^[\x20-\x7e]+$/.test(text));
}

/**
 * The workspace's rows with `text` inside any searched column, ordered by name (ties by row), as
 * a LIKE scan of the workspace finds them. The index narrows every text but one character or
 * wildcards; those scan.
 */
export async function searchRows(db: SearchConnection, searched: SearchedTable, indexed: boolean, orgId: string,
  moduleCode: string, text: string, limit: number): Promise<SqlRow[]> {
  const query: Query = { searched, orgId, moduleCode, text, limit };
  if (!indexed || limit <= 0 || !indexable(text)) return scan(db, query);
  return fromIndex(db, query);
}
