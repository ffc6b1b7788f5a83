// The host's SQL service for tests, on a real SQLite engine compiled to WebAssembly, so that
// logic is tested on the engine semantics the host has (LIKE, byte order, constraints).
// Database files live in memory for the life of the stand-in; closing one keeps its content
// so that a later open sees the same file, as a restart of the program would.
import initSqlJs from 'sql.js';
import type { BindParams, Database, SqlJsStatic } from 'sql.js';
import type { SqlRow, SqlService, SqlValue } from '../types';

let engine: Promise<SqlJsStatic> | null = null;

function loadEngine(): Promise<SqlJsStatic> {
  engine ??= initSqlJs();
  return engine;
}

/** The file name a connection string names, refusing anything that would leave the data directory. */
export function databaseFileName(connection: string): string {
  const match = /^sqlite:(.*)$/s.exec(connection);
  if (!match) throw new Error(`Unsupported connection string: ${connection}`);
  const file = match[1];
  if (file === '' || /[/\\:]/.test(file) || file.includes('..')) {
    throw new Error(`Database path not allowed: ${file}`);
  }
  return file;
}

// The bridge carries values as JSON, which has no booleans and one number type; the host binds
// booleans as 1/0 and whole numbers as 64-bit integers (the engine alone would bind a whole
// number beyond 32 bits as a real, so a time in milliseconds would turn into "….0" in a TEXT column).
function toBindParams(values: SqlValue[] | undefined): BindParams {
  const bound = (values ?? []).map((value) => {
    if (typeof value === 'boolean') return value ? 1 : 0;
    if (typeof value === 'number' && Number.isSafeInteger(value)) return BigInt(value);
    return value ?? null;
  });
  // The engine binds BigInt as a 64-bit integer; its type declarations predate that.
  return bound as unknown as BindParams;
}

export interface SqlStandIn extends SqlService {
  /** Names of the database files created so far. */
  files(): string[];
}

export function createSqlStandIn(): SqlStandIn {
  const open = new Map<string, Database>();
  const closed = new Map<string, Uint8Array>();

  function database(id: string): Database {
    const db = open.get(id);
    if (!db) throw new Error(`Database not open: ${id}`);
    return db;
  }

  function rowsOf(db: Database, statement: string, values: SqlValue[] | undefined): SqlRow[] {
    const prepared = db.prepare(statement);
    try {
      prepared.bind(toBindParams(values));
      const rows: SqlRow[] = [];
      while (prepared.step()) rows.push(prepared.getAsObject() as SqlRow);
      return rows;
    } finally {
      prepared.free();
    }
  }

  return {
    async open(connection) {
      const file = databaseFileName(connection);
      if (!open.has(connection)) {
        const SQL = await loadEngine();
        if (!open.has(connection)) {
          open.set(connection, new SQL.Database(closed.get(file)));
          closed.delete(file);
        }
      }
      return connection;
    },

    async execute(id, statement, values) {
      const db = database(id);
      rowsOf(db, statement, values);
      const modified = db.getRowsModified();
      const lastId = Number(db.exec('SELECT last_insert_rowid()')[0].values[0][0]);
      return [modified, lastId];
    },

    async select(id, statement, values) {
      return rowsOf(database(id), statement, values);
    },

    async close(id) {
      const db = database(id);
      closed.set(databaseFileName(id), db.export());
      db.close();
      open.delete(id);
    },

    files() {
      return [...new Set([...closed.keys(), ...[...open.keys()].map(databaseFileName)])];
    },
  };
}
