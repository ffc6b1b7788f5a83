#include "core/StatementGuard.h"

#include <sqlite3.h>

namespace {

// table_info and user_version are read and written by the schema steps; the full-text index
// reads data_version for itself while it works.
bool isAllowedPragma(const char *name)
{
    for (const char *allowed : {"table_info", "user_version", "data_version"}) {
        if (name && sqlite3_stricmp(name, allowed) == 0)
            return true;
    }
    return false;
}

} // namespace

bool StatementGuard::install(sqlite3 *db, QString *error)
{
    int defensive = 0;
    int extensions = 1;
    // No other database may be attached at all, whatever the statement; VACUUM INTO attaches one.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    if (sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive) != SQLITE_OK || defensive != 1
        || sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &extensions) != SQLITE_OK || extensions != 0
        || sqlite3_set_authorizer(db, &StatementGuard::authorize, this) != SQLITE_OK) {
        *error = QStringLiteral("the offline database could not be locked down: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)));
        return false;
    }
    return true;
}

QString StatementGuard::errorText(sqlite3 *db)
{
    // A refusal fails the statement it was noted for (the engine words some as plain errors).
    if (!m_refusal.isEmpty())
        return m_refusal;
    return QString::fromUtf8(sqlite3_errmsg(db));
}

int StatementGuard::authorize(void *guard, int action, const char *first, const char *second, const char *, const char *)
{
    return static_cast<StatementGuard *>(guard)->check(action, first, second);
}

int StatementGuard::check(int action, const char *first, const char *second)
{
    switch (action) {
    case SQLITE_ATTACH:
        m_refusal = QStringLiteral("not allowed on the offline database: ATTACH or VACUUM INTO (another database file)");
        return SQLITE_DENY;
    case SQLITE_DETACH:
        m_refusal = QStringLiteral("not allowed on the offline database: DETACH");
        return SQLITE_DENY;
    case SQLITE_PRAGMA:
        if (isAllowedPragma(first))
            return SQLITE_OK;
        m_refusal = QStringLiteral("not allowed on the offline database: PRAGMA %1").arg(QString::fromUtf8(first ? first : ""));
        return SQLITE_DENY;
    case SQLITE_FUNCTION:
        // The function's name is the second text of this action.
        if (second && sqlite3_stricmp(second, "load_extension") == 0) {
            m_refusal = QStringLiteral("not allowed on the offline database: load_extension");
            return SQLITE_DENY;
        }
        return SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}
