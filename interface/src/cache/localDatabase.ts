// The one connection to the offline cache, opened on first use and kept for the life of the
// interface. Every statement commits by itself; a batch commits its rows together.
import { platform } from '../platform';
import type { Platform, SqlRow, SqlValue } from '../platform';
import { MIGRATIONS, SCHEMA_STATEMENTS, type MigrationStatement } from './schema';
import { prepareSearchIndexes } from './searchIndex';

export const DATABASE_CONNECTION = 'sqlite:tavorin_offline.db';

export interface LocalDatabase {
  execute(statement: string, values?: SqlValue[]): Promise<[number, number]>;
  /** One statement for many rows of values in one transaction: all rows are written or none. */
  executeBatch(statement: string, rows: SqlValue[][]): Promise<[number, number]>;
  select(statement: string, values?: SqlValue[]): Promise<SqlRow[]>;
  /** True when product and customer searches are served by their indexes. */
  readonly searchIndexed: boolean;
}

/** What the schema steps need of the connection, before the search indexes are known. */
type SchemaConnection = Omit<LocalDatabase, 'searchIndexed'>;

// Keyed by platform so that a test's stand-in never receives another platform's connection.
// The stored promise is the outcome for good: a failed open is handed to every later caller.
let opened = new WeakMap<Platform, Promise<LocalDatabase>>();

/** False outside the desktop host, where the cache behaves as if there were no database. */
export function hasDatabase(p: Platform = platform()): boolean {
  return p.hasHost && p.sql !== null;
}

async function hasColumn(db: SchemaConnection, table: string, column: string): Promise<boolean> {
  const columns = await db.select(`PRAGMA table_info(${table})`);
  return columns.some((row) => row.name === column);
}

async function runMigrationStatement(db: SchemaConnection, statement: MigrationStatement): Promise<void> {
  if (typeof statement === 'string') {
    await db.execute(statement);
  } else if (!(await hasColumn(db, statement.table, statement.column))) {
    await db.execute(`ALTER TABLE ${statement.table} ADD COLUMN ${statement.column} ${statement.definition}`);
  }
}

/** Brings the file up to the newest schema, one step at a time, noting each step once it is done. */
async function migrate(db: SchemaConnection): Promise<void> {
  const [row] = await db.select('PRAGMA user_version');
  const version = Number(row?.user_version ?? 0);
  for (let step = version; step < MIGRATIONS.length; step += 1) {
    for (const statement of MIGRATIONS[step]) await runMigrationStatement(db, statement);
    await db.execute(`PRAGMA user_version = ${step + 1}`);
  }
}

async function openAndCreateSchema(p: Platform): Promise<LocalDatabase> {
  const sql = p.sql!;
  const id = await sql.open(DATABASE_CONNECTION);
  const connection = {
    execute: (statement: string, values: SqlValue[] = []) => sql.execute(id, statement, values),
    executeBatch: (statement: string, rows: SqlValue[][]) => sql.executeBatch(id, statement, rows),
    select: (statement: string, values: SqlValue[] = []) => sql.select(id, statement, values),
  };
  // One statement at a time: the service runs exactly one statement per call.
  for (const statement of SCHEMA_STATEMENTS) await connection.execute(statement);
  await migrate(connection);
  return { ...connection, searchIndexed: await prepareSearchIndexes(connection) };
}

/** The shared connection, or null when there is no database. */
export function openDatabase(p: Platform = platform()): Promise<LocalDatabase | null> {
  if (!hasDatabase(p)) return Promise.resolve(null);
  let outcome = opened.get(p);
  if (!outcome) {
    outcome = openAndCreateSchema(p);
    opened.set(p, outcome);
  }
  return outcome;
}

/** Forgets every opened connection, so that the next use opens afresh (tests only). */
export function forgetOpenedDatabases(): void {
  opened = new WeakMap();
}
