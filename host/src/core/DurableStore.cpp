/*
 * Keeps text values in one SQLite table, with ensureOpen as the gate that reads, writes and
 * removals pass first. Failures of the SQL layer are returned unchanged. The open flag has no
 * lock, so calls must come from one thread at a time, as the bridge's single SQL worker ensures.
 */
#include "core/DurableStore.h"

#include <QJsonObject>

namespace {
const QString database = QStringLiteral("sqlite:tavorin_state.db");
}

DurableStore::DurableStore(const QString &dataDirectory)
    : m_sql(dataDirectory)
{
}

ServiceResult DurableStore::ensureOpen()
{
    if (m_open)
        return ServiceResult::success();
    ServiceResult opened = m_sql.open(database);
    if (!opened.ok)
        return opened;
    ServiceResult created = m_sql.execute(
        database, QStringLiteral("CREATE TABLE IF NOT EXISTS stored_values (key TEXT PRIMARY KEY, value TEXT NOT NULL)"),
        {});
    // Set only once the table exists, so a failed start is tried again by the next call.
    m_open = created.ok;
    return created;
}

ServiceResult DurableStore::readAll()
{
    ServiceResult ready = ensureOpen();
    if (!ready.ok)
        return ready;
    ServiceResult rows = m_sql.select(database, QStringLiteral("SELECT key, value FROM stored_values"), {});
    if (!rows.ok)
        return rows;
    QJsonObject values;
    for (const QJsonValue &row : rows.value.toArray())
        values.insert(row[QStringLiteral("key")].toString(), row[QStringLiteral("value")].toString());
    return ServiceResult::success(values);
}

ServiceResult DurableStore::write(const QString &key, const QString &value)
{
    ServiceResult ready = ensureOpen();
    if (!ready.ok)
        return ready;
    // Inserts a new key or replaces the value of an existing one in a single statement, so a crash
    // can't leave the key deleted but not yet rewritten.
    ServiceResult done = m_sql.execute(
        database,
        QStringLiteral("INSERT INTO stored_values (key, value) VALUES (?, ?) "
                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
        {key, value});
    return done.ok ? ServiceResult::success() : done;
}

ServiceResult DurableStore::remove(const QString &key)
{
    ServiceResult ready = ensureOpen();
    if (!ready.ok)
        return ready;
    ServiceResult done = m_sql.execute(database, QStringLiteral("DELETE FROM stored_values WHERE key = ?"), {key});
    return done.ok ? ServiceResult::success() : done;
}
