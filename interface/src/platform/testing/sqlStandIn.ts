// The host's SQL service for tests, on a real SQLite engine compiled to WebAssembly, so that
// logic is tested on the engine semantics the host has (LIKE, byte order, constraints).
// The engine is a build with FTS5, as the host's SQLite has. Database files live in memory for the life of the stand-in; closing one keeps its content
// so that a later open sees the same file, as a restart of the program would.
import initSqlJs from 'fts5-sql-bundle/dist/sql-wasm.js';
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
// booleans as 1/0 and whole numbers as 64-bit integers. This engine binds a whole number beyond
// 32 bits as a real (a time in milliseconds would turn into "….0" in a TEXT column), so such a
// number is written into the statement as an integer literal in place of its placeholder.
const INT32 = 2 ** 31;

function bindable(statement: string, values: SqlValue[] | undefined): { statement: string; params: BindParams } {
  const given: (string | number | null)[] = (values ?? []).map((value) => (typeof value === 'boolean' ? (value ? 1 : 0) : value ?? null));
  const wide = (value: string | number | null) => typeof value === 'number' && Number.isSafeInteger(value) && (value >= INT32 || value < -INT32);
  if (!given.some(wide)) return { statement, params: given };
  let text = '';
  let next = 0;
  const params: (string | number | null)[] = [];
  // Placeholders are the question marks outside quoted text and comments.
  for (let i = 0; i < statement.length; i += 1) {
    const char = statement[i];
    if (char === "'" || char === '"') {
      const end = statement.indexOf(char, i + 1);
      const stop = end < 0 ? statement.length : end;
      text += statement.slice(i, stop + 1);
      i = stop;
    } else if (char === '-' && statement[i + 1] === '-') {
      const end = statement.indexOf('\n', i);
      const stop = end < 0 ? statement.length : end;
      text += statement.slice(i, stop);
      i = stop - 1;
    } else if (char === '?') {
      const value = given[next];
      next += 1;
      if (wide(value)) {
        text += `(${BigInt(value as number).toString()})`;
      } else {
        text += '?';
        params.push(value);
      }
    } else {
      text += char;
    }
  }
  return { statement: text, params: params.concat(given.slice(next)) };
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

  function changesOf(db: Database): [number, number] {
    const lastId = Number(db.exec('SELECT last_insert_rowid()')[0].values[0][0]);
    return [db.getRowsModified(), lastId];
  }

  function rowsOf(db: Database, statement: string, values: SqlValue[] | undefined): SqlRow[] {
    const bound = bindable(statement, values);
    const prepared = db.prepare(bound.statement);
    try {
      prepared.bind(bound.params);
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
      return changesOf(db);
    },

    async executeBatch(id, statement, rows) {
      const db = database(id);
      // The host refuses reading statements and transaction control in a batch.
      if (/^\s*(SELECT|WITH|BEGIN|COMMIT|END|ROLLBACK|SAVEPOINT|RELEASE)\b/i.test(statement)) {
        throw new Error('a batch runs one statement that writes');
      }
      db.run('SAVEPOINT batch');
      let modified = 0;
      try {
        rows.forEach((values, index) => {
          try {
            rowsOf(db, statement, values);
          } catch (error) {
            throw new Error(`row ${index + 1}: ${(error as Error).message}`);
          }
          modified += db.getRowsModified();
        });
      } catch (error) {
        db.run('ROLLBACK TO batch; RELEASE batch');
        throw error;
      }
      db.run('RELEASE batch');
      return [modified, changesOf(db)[1]];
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
