import type { SqlService } from '../../platform';
import { DATABASE_CONNECTION } from '../localDatabase';
import { MIGRATIONS, SCHEMA_STATEMENTS } from '../schema';

/** A cache file as a release of that schema version left it, still open: its connection id. */
export async function fileAtVersion(sql: SqlService, version: number): Promise<string> {
  const id = await sql.open(DATABASE_CONNECTION);
  for (const statement of SCHEMA_STATEMENTS) await sql.execute(id, statement);
  for (const step of MIGRATIONS.slice(0, version)) {
    for (const statement of step) {
      if (typeof statement === 'string') await sql.execute(id, statement);
      else await sql.execute(id, `ALTER TABLE ${statement.table} ADD COLUMN ${statement.column} ${statement.definition}`);
    }
  }
  await sql.execute(id, `PRAGMA user_version = ${version}`);
  return id;
}
