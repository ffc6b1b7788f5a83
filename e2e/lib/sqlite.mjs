// Reads a SQLite file the way the tests check what the terminal or the service stored.
import { execFileSync } from 'node:child_process';

/** The rows of one statement, as records. */
export function sqlite(file, statement) {
  const rows = execFileSync('sqlite3', ['-json', file, statement]).toString().trim();
  return rows ? JSON.parse(rows) : [];
}
