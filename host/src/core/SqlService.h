#pragma once

#include "core/ServiceResult.h"
#include "core/StatementGuard.h"

#include <QJsonArray>
#include <QMutex>
#include <QString>

#include <functional>
#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// SQLite databases in the per-user data directory, named "sqlite:{file}". Calls are
// synchronous; the bridge runs them on one worker thread, which also serialises writes.
// Every statement commits by itself, and a commit is on disk when execute returns; a batch
// commits its rows together, all or none.
class SqlService {
public:
    explicit SqlService(QString dataDirectory);
    ~SqlService();
    SqlService(const SqlService &) = delete;
    SqlService &operator=(const SqlService &) = delete;

    /** Answers the database id (the connection string itself). */
    ServiceResult open(const QString &connection);
    /** Answers [rows affected, last inserted row id]. */
    ServiceResult execute(const QString &database, const QString &statement, const QJsonArray &values);
    /**
     * Runs one writing statement once per list of values, all in one transaction: every row is
     * written or, on the first failure, none is. Answers [rows affected, last inserted row id].
     */
    ServiceResult executeBatch(const QString &database, const QString &statement, const QJsonArray &rows);
    /** Answers a list of rows, each a map from column name to value. */
    ServiceResult select(const QString &database, const QString &statement, const QJsonArray &values);
    ServiceResult close(const QString &database);

    /** The file a connection string names, or an empty text when it would leave the directory. */
    QString fileFor(const QString &connection) const;

private:
    struct OpenDatabase {
        sqlite3 *db = nullptr;
        std::unique_ptr<StatementGuard> guard;
    };

    /** Prepares and binds one statement under the lock, then hands it to `step`. */
    /** Without values the statement is handed to `step` unbound. */
    ServiceResult run(const QString &database, const QString &statement, const QJsonArray *values,
                      const std::function<ServiceResult(sqlite3 *, sqlite3_stmt *, StatementGuard &)> &step);
    static ServiceResult writeRows(sqlite3 *db, sqlite3_stmt *stmt, const QJsonArray &rows, StatementGuard &guard);
    OpenDatabase *handleFor(const QString &database, QString *error);

    QString m_dataDirectory;
    QMutex m_mutex;
    std::map<QString, OpenDatabase> m_databases;
};
