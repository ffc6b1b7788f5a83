// The local billing service's own database, as a suite gives it to the service and reads what
// reached it: a SQLite file in the suite's folder, or, when TAVORIN_E2E_POSTGRES names a
// PostgreSQL database (service/tests/postgres/with-postgres starts one), a fresh database beside
// it on that server, dropped when the suite is done with it.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { sqlite } from './sqlite.mjs';

const postgresBin = process.env.TAVORIN_POSTGRES_BIN ?? '/usr/lib/postgresql/15/bin';
let created = 0;

/** Runs statements with psql on the database at this address and answers what it printed. */
function psql(address, statement) {
  return execFileSync(path.join(postgresBin, 'psql'), ['-X', '-q', '-t', '-A', '-v', 'ON_ERROR_STOP=1', '-d', address, '-c', statement])
    .toString().trim();
}

/**
 * A database for one service in this folder. `arguments` start the service on it; `rows` runs
 * one statement and answers its rows as records (none for a statement that changes rows), with
 * the same values on both engines (PostgreSQL folds unquoted names to lower case: quote a
 * mixed-case alias); `jsonField(column, key)` is the SQL that reads one key of a JSON text column
 * as its JSON value.
 */
export function serviceDatabase(folder) {
  const server = process.env.TAVORIN_E2E_POSTGRES;
  if (!server) {
    const file = path.join(folder, 'service.db');
    return {
      engine: 'sqlite',
      location: file,
      arguments: ['--db', file],
      rows: (statement) => sqlite(file, statement),
      jsonField: (column, key) => `json_extract(${column}, '$.${key}')`,
      drop() {},
    };
  }
  created += 1;
  const name = `tavorin_e2e_${process.pid}_${created}`;
  const address = new URL(server);
  address.pathname = `/${name}`;
  psql(server, `CREATE DATABASE ${name} TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C'`);
  psql(address.href, 'CREATE EXTENSION pg_trgm');
  return {
    engine: 'postgresql',
    location: address.href,
    arguments: ['--database', address.href],
    rows(statement) {
      if (!/^\s*(SELECT|WITH)\b/i.test(statement)) {
        psql(address.href, statement);
        return [];
      }
      return JSON.parse(psql(address.href, `SELECT COALESCE(json_agg(row_to_json(t)), '[]'::json) FROM (${statement}) t`));
    },
    jsonField: (column, key) => `(${column}::jsonb -> '${key}')`,
    drop() {
      psql(server, `DROP DATABASE IF EXISTS ${name} WITH (FORCE)`);
    },
  };
}
