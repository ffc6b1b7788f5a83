#pragma once
// Brings a database file up to the current schema. Migrations are appended,
// never edited, so a demo database made by an older build still opens.
class Database;

namespace Schema {
void migrate(Database& db);
int currentVersion();
}
