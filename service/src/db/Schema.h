#pragma once
// Brings a database file up to the current schema. Migrations are appended,
// never edited, so a demo database made by an older build still opens.
class Database;

namespace Schema {
int currentVersion();
// The version the database stands at (0 when new).
int storedVersion(Database& db);
// Tests stop at an earlier version to build a database as an older build left it.
void migrate(Database& db, int targetVersion = currentVersion());
}
