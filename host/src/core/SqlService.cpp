/*
 * Opens SQLite files in one directory and runs SQL on them for callers that exchange JSON values.
 * A database must be opened first; its connection string is then the key under which the other
 * calls find the handle. execute, executeBatch and select all go through run, which takes the
 * lock, prepares and, if given values, binds the statement, then passes it to a step function that
 * collects the answer. Each open database has its own StatementGuard, which SQLite calls back
 * while preparing statements, so the guard must outlive the handle.
 */
#include "core/SqlService.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMutexLocker>

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace {

const QString connectionPrefix = QStringLiteral("sqlite:");

// A prepared statement that finalises itself on every path out.
class Statement {
public:
    // A constructor cannot return a failure, so the caller must test `error` before using get():
    // after an error the statement may be null, or prepared but not to be run.
    Statement(sqlite3 *db, StatementGuard &guard, const QString &sql, QString *error)
    {
        const QByteArray text = sql.toUtf8();
        const char *tail = nullptr;
        // Forgets the refusal of an earlier statement before preparing this one; errorText puts a
        // noted refusal ahead of SQLite's own message, so an old one would hide the real cause.
        guard.clear();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, &tail) != SQLITE_OK) {
            *error = guard.errorText(db);
            return;
        }
        // SQLite reports success with a null statement for text that is empty or holds only a
        // comment.
        if (!m_stmt) {
            *error = QStringLiteral("empty statement");
            return;
        }
        // One statement per call: trailing statements would run silently unchecked otherwise.
        while (tail && *tail && (*tail == ' ' || *tail == '\n' || *tail == '\t' || *tail == '\r' || *tail == ';'))
            ++tail;
        // "SELECT 1; " passes, while "SELECT 1; SELECT 2" is refused. A comment after the
        // semicolon counts as further text and is refused too.
        if (tail && *tail)
            *error = QStringLiteral("only one SQL statement per call");
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

bool bindValues(sqlite3 *db, sqlite3_stmt *stmt, const QJsonArray &values, QString *error)
{
    // SQLite answers the highest parameter number, not the number of places: "?1" used twice
    // expects one value. A mismatch is refused here because SQLite itself would treat an unbound
    // parameter as NULL.
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != values.size()) {
        *error = QStringLiteral("statement expects %1 values, got %2").arg(expected).arg(values.size());
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        const QJsonValue value = values.at(i);
        // SQLite numbers parameters from 1, the JSON array from 0.
        const int index = i + 1;
        int rc = SQLITE_OK;
        switch (value.type()) {
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            rc = sqlite3_bind_null(stmt, index);
            break;
        case QJsonValue::Bool:
            rc = sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
            break;
        case QJsonValue::Double: {
            // JSON has one number type; whole numbers bind as integers so that INTEGER columns,
            // comparisons and last-insert ids behave as the interface expects.
            const double number = value.toDouble();
            // The limit is 2^53, above which a double can no longer hold each whole number. So 3.0
            // binds as the integer 3, while 2.5 and 2^53 itself bind as doubles.
            const bool whole = std::isfinite(number) && std::trunc(number) == number
                && std::fabs(number) < 9007199254740992.0;
            rc = whole ? sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(number))
                       : sqlite3_bind_double(stmt, index, number);
            break;
        }
        case QJsonValue::String: {
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy: `text` is gone at the end of this
            // case, before the statement is stepped.
            rc = sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            *error = QStringLiteral("value %1 is not text, a number, a boolean or null").arg(index);
            return false;
        }
        if (rc != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
    }
    return true;
}

QJsonValue columnValue(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QJsonValue(static_cast<double>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QJsonValue(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
        // The length is passed explicitly so that text containing a NUL character is not cut short
        // there.
        return QJsonValue(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                            sqlite3_column_bytes(stmt, column)));
    // JSON has no binary type, so a blob goes out as base64 text; nothing in the answer marks it
    // as different from a text column.
    case SQLITE_BLOB: {
        const QByteArray blob(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                              sqlite3_column_bytes(stmt, column));
        return QJsonValue(QString::fromLatin1(blob.toBase64()));
    }
    default:
        return QJsonValue(QJsonValue::Null);
    }
}

} // namespace

SqlService::SqlService(QString dataDirectory)
    : m_dataDirectory(std::move(dataDirectory))
{
}

SqlService::~SqlService()
{
    // The handles are closed here, before the map is destroyed and frees the guards their
    // authorizers point to.
    for (auto &entry : m_databases)
        sqlite3_close_v2(entry.second.db);
}

// "sqlite:shop.db" gives shop.db inside the data directory. An empty result means refused, which
// open relies on. The test for ".." looks anywhere in the name, so "a..b" is refused as well.
QString SqlService::fileFor(const QString &connection) const
{
    if (!connection.startsWith(connectionPrefix) || m_dataDirectory.isEmpty())
        return {};
    const QString file = connection.mid(connectionPrefix.size());
    // A plain file name only: no separators, no parent steps, no drive or absolute path.
    if (file.isEmpty() || file == QLatin1String(".") || file.contains(QLatin1String(".."))
        || file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\'))
        || file.contains(QLatin1Char(':')) || file.contains(QChar(0)) || QDir::isAbsolutePath(file))
        return {};
    return QDir(m_dataDirectory).filePath(file);
}

ServiceResult SqlService::open(const QString &connection)
{
    const QString file = fileFor(connection);
    if (file.isEmpty()) {
        // fileFor answers empty for two reasons; this separates a missing data directory from a
        // connection string that is not allowed.
        if (m_dataDirectory.isEmpty())
            return ServiceResult::failure(QStringLiteral("the per-user data directory could not be determined"));
        return ServiceResult::failure(
            QStringLiteral("connection string not allowed: a database must be a file name in the data directory"));
    }

    QMutexLocker lock(&m_mutex);
    // Opening again answers the same id and keeps the existing handle. Opens are not counted, so a
    // single close ends the connection for everyone using that id.
    if (m_databases.count(connection))
        return ServiceResult::success(connection);
    if (!QDir().mkpath(m_dataDirectory))
        return ServiceResult::failure(QStringLiteral("the per-user data directory could not be created"));

    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and has to be
        // closed. The message is copied first, and closing a null handle does nothing.
        const QString error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open database");
        sqlite3_close_v2(db);
        return ServiceResult::failure(error);
    }
    // When another connection holds a lock, SQLite retries for up to 5000 ms before a statement
    // fails as busy.
    sqlite3_busy_timeout(db, 5000);
    // WAL with FULL sync: a statement that returned is on disk (a queued sale survives a
    // crash), and appends to the log stay cheap next to the bridge's own cost per call.
    // A 16 MiB page cache (the default is 2 MiB) keeps a large catalogue's name index and the
    // rows searches keep reading in memory, where each would otherwise be read from the file.
    char *message = nullptr;
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-16384;", nullptr,
                     nullptr, &message)
        != SQLITE_OK) {
        const QString error = QString::fromUtf8(message ? message : "cannot configure database");
        sqlite3_free(message);
        sqlite3_close_v2(db);
        return ServiceResult::failure(error);
    }
    // Only now: the settings above are the host's, the guard holds for the interface's statements.
    auto guard = std::make_unique<StatementGuard>();
    QString guardError;
    if (!guard->install(db, &guardError)) {
        sqlite3_close_v2(db);
        return ServiceResult::failure(guardError);
    }
    // Moving the unique_ptr leaves the guard object at the same address, which the authorizer
    // registered in install depends on.
    m_databases[connection] = OpenDatabase{db, std::move(guard)};
    return ServiceResult::success(connection);
}

// Call with m_mutex held. The pointer leads into the map and stays valid until close erases that
// entry, so it must not be kept after the lock is released.
SqlService::OpenDatabase *SqlService::handleFor(const QString &database, QString *error)
{
    const auto found = m_databases.find(database);
    if (found == m_databases.end()) {
        *error = QStringLiteral("database is not open: %1").arg(database);
        return nullptr;
    }
    return &found->second;
}

ServiceResult SqlService::run(const QString &database, const QString &statement, const QJsonArray *values,
                              const std::function<ServiceResult(sqlite3 *, sqlite3_stmt *, StatementGuard &)> &step)
{
    QMutexLocker lock(&m_mutex);
    QString error;
    OpenDatabase *open = handleFor(database, &error);
    if (!open)
        return ServiceResult::failure(error);
    // Declared after the lock, so the statement is finalised before the mutex is released; close
    // therefore never meets a statement still in use.
    Statement stmt(open->db, *open->guard, statement, &error);
    if (!error.isEmpty() || (values && !bindValues(open->db, stmt.get(), *values, &error)))
        return ServiceResult::failure(error);
    return step(open->db, stmt.get(), *open->guard);
}

ServiceResult SqlService::execute(const QString &database, const QString &statement, const QJsonArray &values)
{
    return run(database, statement, &values, [](sqlite3 *db, sqlite3_stmt *stmt, StatementGuard &guard) {
        int rc;
        // Rows, such as those of a RETURNING clause, are dropped, but stepping has to go on to
        // SQLITE_DONE for the statement to complete and commit.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            return ServiceResult::failure(guard.errorText(db));
        return ServiceResult::success(
            QJsonArray{double(sqlite3_changes64(db)), double(sqlite3_last_insert_rowid(db))});
    });
}

ServiceResult SqlService::executeBatch(const QString &database, const QString &statement, const QJsonArray &rows)
{
    // Null values leave the statement unbound, because writeRows binds each row itself. Capturing
    // `rows` by reference is sound since run calls the step before it returns.
    return run(database, statement, nullptr,
               [&rows](sqlite3 *db, sqlite3_stmt *stmt, StatementGuard &guard) { return writeRows(db, stmt, rows, guard); });
}

// Prepares nothing itself: one compiled statement is reused for all rows inside a savepoint. An
// empty list succeeds with 0 rows affected. The checks before the savepoint can simply return;
// once it is open, each way out has to release it.
ServiceResult SqlService::writeRows(sqlite3 *db, sqlite3_stmt *stmt, const QJsonArray &rows, StatementGuard &guard)
{
    QString error;
    // Reading statements and transaction control (BEGIN, COMMIT, SAVEPOINT …) count as read-only:
    // the latter would end the batch's own transaction half-way.
    if (sqlite3_stmt_readonly(stmt))
        return ServiceResult::failure(QStringLiteral("a batch runs one statement that writes"));
    for (const QJsonValue &row : rows) {
        if (!row.isArray())
            return ServiceResult::failure(QStringLiteral("every row of a batch must be a list of values"));
    }

    // A savepoint is a transaction of its own when none is open, and nests inside one otherwise.
    if (sqlite3_exec(db, "SAVEPOINT batch", nullptr, nullptr, nullptr) != SQLITE_OK)
        return ServiceResult::failure(QString::fromUtf8(sqlite3_errmsg(db)));
    // SQLite reports the changes of the latest statement only, so they are added up: three rows
    // that update two records each answer 6.
    sqlite3_int64 changed = 0;
    for (qsizetype i = 0; i < rows.size() && error.isEmpty(); ++i) {
        // A statement that has been stepped must be reset before SQLite accepts new bindings.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (!bindValues(db, stmt, rows.at(i).toArray(), &error)) {
            error = QStringLiteral("row %1: %2").arg(i + 1).arg(error);
            break;
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            error = QStringLiteral("row %1: %2").arg(i + 1).arg(guard.errorText(db));
        else
            changed += sqlite3_changes64(db);
    }
    // Ends the statement before the savepoint is closed, since a write still in progress would
    // block the commit. Any error text has already been copied by now.
    sqlite3_reset(stmt);
    // Releasing the outermost savepoint is the commit and can itself fail, for instance on a full
    // disk; the batch is then undone like one with a bad row. Inside an outer transaction the rows
    // become final only when that one commits.
    if (error.isEmpty() && sqlite3_exec(db, "RELEASE batch", nullptr, nullptr, nullptr) == SQLITE_OK)
        return ServiceResult::success(QJsonArray{double(changed), double(sqlite3_last_insert_rowid(db))});
    if (error.isEmpty())
        error = QString::fromUtf8(sqlite3_errmsg(db));
    // ROLLBACK TO undoes the rows but leaves the savepoint open; without the RELEASE a transaction
    // would stay open on this connection.
    sqlite3_exec(db, "ROLLBACK TO batch; RELEASE batch", nullptr, nullptr, nullptr);
    return ServiceResult::failure(error);
}

ServiceResult SqlService::select(const QString &database, const QString &statement, const QJsonArray &values)
{
    // Rows are gathered in memory first, so an error half-way answers only the error and no
    // partial list. Columns are keyed by name: for "SELECT 1 AS a, 2 AS a" the later one wins and
    // the row is {"a": 2}.
    return run(database, statement, &values, [](sqlite3 *db, sqlite3_stmt *stmt, StatementGuard &guard) {
        QJsonArray rows;
        const int columns = sqlite3_column_count(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QJsonObject row;
            for (int c = 0; c < columns; ++c)
                row.insert(QString::fromUtf8(sqlite3_column_name(stmt, c)), columnValue(stmt, c));
            rows.append(row);
        }
        if (rc != SQLITE_DONE)
            return ServiceResult::failure(guard.errorText(db));
        return ServiceResult::success(rows);
    });
}

// Closing a database that is not open also succeeds, so a repeated close does no harm. The handle
// is closed before the entry is erased, because erasing frees its guard.
ServiceResult SqlService::close(const QString &database)
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_databases.find(database);
    if (found != m_databases.end()) {
        sqlite3_close_v2(found->second.db);
        m_databases.erase(found);
    }
    return ServiceResult::success();
}
