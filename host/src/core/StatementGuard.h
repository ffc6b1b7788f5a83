#pragma once

#include <QString>

struct sqlite3;

// What the interface's statements may not do to the offline database: reach another file
// (ATTACH, DETACH, VACUUM INTO), load code (load_extension) or change how the engine works
// (every PRAGMA but the few the schema steps and the search indexes use). Installed on each
// connection after the host has made its own settings; a refused statement fails to prepare
// and its error text says what was refused.
class StatementGuard {
public:
    /** Locks the connection down; false with `error` set when the engine would not take it. */
    bool install(sqlite3 *db, QString *error);

    /** The engine's message for the last failure, or what the guard refused when it refused. */
    QString errorText(sqlite3 *db);
    /** Forgets a refusal noted for an earlier statement. */
    void clear() { m_refusal.clear(); }

private:
    static int authorize(void *guard, int action, const char *first, const char *second, const char *database,
                         const char *trigger);
    int check(int action, const char *first, const char *second);

    QString m_refusal;
};
