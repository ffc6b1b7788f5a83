// The SQLite engine of the tests: a build of sql.js with FTS5, typed as sql.js.
declare module 'fts5-sql-bundle/dist/sql-wasm.js' {
  import type { SqlJsConfig, SqlJsStatic } from 'sql.js';
  export default function initSqlJs(config?: SqlJsConfig): Promise<SqlJsStatic>;
}
