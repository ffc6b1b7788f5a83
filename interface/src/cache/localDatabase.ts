// The one connection to the offline cache, opened on first use and kept for the life of the
// interface. Every statement commits by itself; nothing here uses a transaction.
import { platform } from '../platform';
import type { Platform, SqlRow, SqlValue } from '../platform';
import { MIGRATIONS, SCHEMA_STATEMENTS, type MigrationStatement } from './schema';

export const DATABASE_CONNECTION = 'sqlite:tavorin_offline.db';

export interface LocalDatabase {
  execute(statement: string, values?: SqlValue[]): Promise<[number, number]>;
  select(statement: string, values?: SqlValue[]): Promise<SqlRow[]>;
}

// Keyed by platform so that a test's stand-in never receives another platform's connection.
// The stored promise is the outcome for good: a failed open is handed to every later caller.
let opened = new WeakMap<Platform, Promise<LocalDatabase>>();

/** False outside the desktop host, where the cache behaves as if there were no database. */
export function hasDatabase(p: Platform = platform()): boolean {
  return p.hasHost && p.sql !== null;
}

async function hasColumn(db: LocalDatabase, table: string, column: string): Promise<boolean> {
  const columns = await db.select(`PRAGMA table_info(${table})`);
  return columns.some((row) => row.name === column);
}

async function runMigrationStatement(db: LocalDatabase, statement: MigrationStatement): Promise<void> {
  if (typeof statement === 'string') {
    await db.execute(statement);
  } else if (!(await hasColumn(db, statement.table, statement.column))) {
    await db.execute(`ALTER TABLE ${statement.table} ADD COLUMN ${statement.column} ${statement.definition}`);
  }
}

/** Brings the file up to the newest schema, one step at a time, noting each step once it is done. */
async function migrate(db: LocalDatabase): Promise<void> {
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
  const db: LocalDatabase = {
    execute: (statement, values = []) => sql.execute(id, statement, values),
    select: (statement, values = []) => sql.select(id, statement, values),
  };
  // One statement at a time: the service runs exactly one statement per call.
  for (const statement of SCHEMA_STATEMENTS) await db.execute(statement);
  await migrate(db);
  return db;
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
