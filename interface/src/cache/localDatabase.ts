// The one connection to the offline cache, opened on first use and kept for the life of the
// interface. Every statement commits by itself; a batch commits its rows together.
import { platform } from '../platform';
import type { Platform, SqlRow, SqlValue } from '../platform';
import { SCHEMA_STATEMENTS } from './schema';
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

// Keyed by platform so that a test's stand-in never receives another platform's connection.
// The stored promise is the outcome for good: a failed open is handed to every later caller.
let opened = new WeakMap<Platform, Promise<LocalDatabase>>();

/** False outside the desktop host, where the cache behaves as if there were no database. */
export function hasDatabase(p: Platform = platform()): boolean {
  return p.hasHost && p.sql !== null;
}

async function openAndCreateSchema(p: Platform): Promise<LocalDatabase> {
  const sql = p.sql!;
  const id = await sql.open(DATABASE_CONNECTION);
  // One statement at a time: the service runs exactly one statement per call.
  for (const statement of SCHEMA_STATEMENTS) await sql.execute(id, statement);
  const connection = {
    execute: (statement: string, values: SqlValue[] = []) => sql.execute(id, statement, values),
    executeBatch: (statement: string, rows: SqlValue[][]) => sql.executeBatch(id, statement, rows),
    select: (statement: string, values: SqlValue[] = []) => sql.select(id, statement, values),
  };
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
