/*
 * Exercises SqlService on real SQLite files in a temporary directory, covering result shapes,
 * value binding, error texts, batches and the connection strings it accepts. A database has to be
 * opened first, and later calls name it by the same connection string. SqlBatchTest builds on the
 * basic fixture with an open database holding one row, so the effect of a batch can be read off
 * the list of keys.
 */
#include "core/SqlService.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The part after "sqlite:" is the file name inside the data directory.
const QString offlineDb = QStringLiteral("sqlite:tavorin_offline.db");

class SqlServiceTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    // Only builds the path. The folder does not exist yet, so the first open has to create it.
    QString dataDir() const { return QDir(root.path()).filePath(QStringLiteral("app.tavorin.terminal")); }
};

TEST_F(SqlServiceTest, FirstOpenCreatesDirectoryAndFileAndALaterStartReusesIt)
{
    {
        // The inner scope destroys this service before the next one opens the same folder, so the
        // row read later must come from the file.
        SqlService sql(dataDir());
        const ServiceResult opened = sql.open(offlineDb);
        ASSERT_TRUE(opened.ok) << opened.error.toStdString();
        EXPECT_EQ(opened.value.toString(), offlineDb);
        EXPECT_TRUE(QFileInfo::exists(QDir(dataDir()).filePath(QStringLiteral("tavorin_offline.db"))));
        ASSERT_TRUE(sql.execute(offlineDb, QStringLiteral("CREATE TABLE sync_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"), {}).ok);
        ASSERT_TRUE(sql.execute(offlineDb, QStringLiteral("INSERT INTO sync_meta VALUES (?, ?)"), {QStringLiteral("k"), QStringLiteral("v")}).ok);
    }
    SqlService again(dataDir());
    ASSERT_TRUE(again.open(offlineDb).ok);
    const ServiceResult rows = again.select(offlineDb, QStringLiteral("SELECT value FROM sync_meta WHERE key = ?"), {QStringLiteral("k")});
    ASSERT_TRUE(rows.ok);
    EXPECT_EQ(rows.value.toArray().at(0).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("v"));
}

TEST_F(SqlServiceTest, ExecuteAnswersRowsAffectedAndLastIdAndSelectAnswersTypedColumns)
{
    SqlService sql(dataDir());
    ASSERT_TRUE(sql.open(offlineDb).ok);
    ASSERT_TRUE(sql.execute(offlineDb, QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER, r REAL, s TEXT, z TEXT)"), {}).ok);
    // One value of each kind: integer, fraction, non-ASCII text and null.
    const ServiceResult first = sql.execute(offlineDb, QStringLiteral("INSERT INTO t (n, r, s, z) VALUES (?, ?, ?, ?)"),
                                            {42, 1050.75, QStringLiteral("Kurta ₹"), QJsonValue(QJsonValue::Null)});
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    // Rows affected, then the last inserted row id.
    EXPECT_EQ(first.value.toArray(), (QJsonArray{1, 1}));
    const ServiceResult second = sql.execute(offlineDb, QStringLiteral("INSERT INTO t (n, r, s) VALUES (?, ?, ?)"), {true, 0.5, QStringLiteral("x")});
    EXPECT_EQ(second.value.toArray(), (QJsonArray{1, 2}));
    const ServiceResult updated = sql.execute(offlineDb, QStringLiteral("UPDATE t SET n = n + 1"), {});
    // Only the count is checked, because an UPDATE inserts nothing and the last id says nothing
    // about it.
    EXPECT_EQ(updated.value.toArray().at(0).toInt(), 2);

    // Asks SQLite for the stored type, since a JSON number does not show whether it was an integer
    // or a real.
    const ServiceResult rows = sql.select(offlineDb, QStringLiteral("SELECT id, n, r, s, z, typeof(n) AS tn FROM t ORDER BY id"), {});
    ASSERT_TRUE(rows.ok);
    const QJsonObject row = rows.value.toArray().at(0).toObject();
    // The 42 inserted above plus 1 from the UPDATE.
    EXPECT_EQ(row.value(QStringLiteral("n")).toDouble(), 43);
    EXPECT_EQ(row.value(QStringLiteral("tn")).toString(), QStringLiteral("integer"));
    EXPECT_EQ(row.value(QStringLiteral("r")).toDouble(), 1050.75);
    EXPECT_EQ(row.value(QStringLiteral("s")).toString(), QStringLiteral("Kurta ₹"));
    EXPECT_TRUE(row.value(QStringLiteral("z")).isNull());
    EXPECT_EQ(rows.value.toArray().at(1).toObject().value(QStringLiteral("n")).toDouble(), 2); // true bound as 1
}

TEST_F(SqlServiceTest, SqlErrorsAnswerTheEngineMessage)
{
    SqlService sql(dataDir());
    ASSERT_TRUE(sql.open(offlineDb).ok);
    ASSERT_TRUE(sql.execute(offlineDb, QStringLiteral("CREATE TABLE t (k TEXT PRIMARY KEY)"), {}).ok);
    ASSERT_TRUE(sql.execute(offlineDb, QStringLiteral("INSERT INTO t VALUES (?)"), {QStringLiteral("a")}).ok);

    const ServiceResult duplicate = sql.execute(offlineDb, QStringLiteral("INSERT INTO t VALUES (?)"), {QStringLiteral("a")});
    EXPECT_FALSE(duplicate.ok);
    EXPECT_TRUE(duplicate.error.contains(QStringLiteral("UNIQUE constraint failed"))) << duplicate.error.toStdString();
    const ServiceResult syntax = sql.select(offlineDb, QStringLiteral("SELEC * FROM t"), {});
    EXPECT_FALSE(syntax.ok);
    EXPECT_TRUE(syntax.error.contains(QStringLiteral("syntax error"))) << syntax.error.toStdString();
    // One placeholder and no values: the count must match, and the missing value is not filled in
    // as null.
    EXPECT_FALSE(sql.execute(offlineDb, QStringLiteral("INSERT INTO t VALUES (?)"), {}).ok);
    // The text is refused as a whole; a second statement is not silently ignored.
    EXPECT_FALSE(sql.execute(offlineDb, QStringLiteral("DELETE FROM t; DROP TABLE t"), {}).ok);
    // Using a connection string does not open it, even when the string itself is well formed.
    EXPECT_FALSE(sql.select(QStringLiteral("sqlite:never_opened.db"), QStringLiteral("SELECT 1"), {}).ok);
}

// The base fixture is built first, so its directory exists by the time the sql member calls
// dataDir().
class SqlBatchTest : public SqlServiceTest {
protected:
    SqlService sql{dataDir()};

    void SetUp() override
    {
        ASSERT_TRUE(sql.open(offlineDb).ok);
        ASSERT_TRUE(sql.execute(offlineDb, QStringLiteral("CREATE TABLE t (k TEXT PRIMARY KEY, n INTEGER)"), {}).ok);
        ASSERT_TRUE(sql.execute(offlineDb, QStringLiteral("INSERT INTO t VALUES ('kept', 1)"), {}).ok);
    }

    // Sorted by key, so comparisons do not depend on insertion order. A failed select would give
    // an empty list.
    QJsonArray keys()
    {
        QJsonArray names;
        for (const QJsonValue &row : sql.select(offlineDb, QStringLiteral("SELECT k FROM t ORDER BY k"), {}).value.toArray())
            names.append(row.toObject().value(QStringLiteral("k")));
        return names;
    }
};

TEST_F(SqlBatchTest, WritesEveryRowWithTheBindingRulesOfExecute)
{
    // The row "kept" already exists and takes the ON CONFLICT branch. It still counts as affected,
    // so the batch reports 3 while the table grows from one row to three.
    const ServiceResult written = sql.executeBatch(
        offlineDb, QStringLiteral("INSERT INTO t VALUES (?, ?) ON CONFLICT (k) DO UPDATE SET n = excluded.n"),
        {QJsonArray{QStringLiteral("a"), 2}, QJsonArray{QStringLiteral("kept"), true}, QJsonArray{QStringLiteral("b"), QJsonValue(QJsonValue::Null)}});
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    EXPECT_EQ(written.value.toArray().at(0).toInt(), 3);
    const ServiceResult rows = sql.select(offlineDb, QStringLiteral("SELECT k, n, typeof(n) AS tn FROM t ORDER BY k"), {});
    // Sorted by key, the rows are a, b and kept, at positions 0, 1 and 2.
    const QJsonArray all = rows.value.toArray();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.at(0).toObject().value(QStringLiteral("tn")).toString(), QStringLiteral("integer"));
    EXPECT_TRUE(all.at(1).toObject().value(QStringLiteral("n")).isNull());
    EXPECT_EQ(all.at(2).toObject().value(QStringLiteral("n")).toDouble(), 1); // true bound as 1, replacing 1

    // An empty batch succeeds and writes nothing.
    EXPECT_TRUE(sql.executeBatch(offlineDb, QStringLiteral("INSERT INTO t VALUES (?, ?)"), {}).ok);
    EXPECT_EQ(keys().size(), 3);
}

TEST_F(SqlBatchTest, AFailingRowLeavesNoRowOfTheBatchWritten)
{
    const QString insert = QStringLiteral("INSERT INTO t VALUES (?, ?)");
    // The first row of each case is valid, so a leftover "a" would show that its write was not
    // undone. Row and value numbers in the messages count from one.
    const struct {
        const char *why;
        QJsonArray rows;
        const char *error;
    } cases[] = {
        {"constraint", {QJsonArray{QStringLiteral("a"), 1}, QJsonArray{QStringLiteral("kept"), 2}}, "row 2: UNIQUE constraint failed"},
        {"too few values", {QJsonArray{QStringLiteral("a"), 1}, QJsonArray{QStringLiteral("b")}}, "row 2: statement expects 2 values, got 1"},
        {"not a value", {QJsonArray{QStringLiteral("a"), 1}, QJsonArray{QStringLiteral("b"), QJsonObject{}}}, "row 2: value 2 is not text"},
        {"not a list", {QJsonArray{QStringLiteral("a"), 1}, QStringLiteral("b")}, "must be a list of values"},
    };
    for (const auto &c : cases) {
        const ServiceResult result = sql.executeBatch(offlineDb, insert, c.rows);
        EXPECT_FALSE(result.ok) << c.why;
        EXPECT_TRUE(result.error.contains(QString::fromLatin1(c.error))) << c.why << ": " << result.error.toStdString();
        // Also proves that "kept" is untouched, and that the next case starts from the same single
        // row.
        EXPECT_EQ(keys(), (QJsonArray{QStringLiteral("kept")})) << c.why;
    }
    // The connection is usable again: nothing of the failed batch stays open.
    EXPECT_TRUE(sql.execute(offlineDb, insert, {QStringLiteral("later"), 3}).ok);
    EXPECT_EQ(keys(), (QJsonArray{QStringLiteral("kept"), QStringLiteral("later")}));
}

TEST_F(SqlBatchTest, TakesExactlyOneStatementThatWrites)
{
    // Besides second statements, reads and empty text, this lists statements that open or end a
    // transaction, which would break the all-or-nothing rule of a batch.
    const char *refused[] = {
        "INSERT INTO t VALUES (?, ?); DROP TABLE t", "SELECT k FROM t WHERE n = ?", "COMMIT", "BEGIN", "SAVEPOINT x", "",
    };
    for (const char *statement : refused) {
        const ServiceResult result = sql.executeBatch(offlineDb, QString::fromLatin1(statement), {QJsonArray{QStringLiteral("a"), 1}});
        EXPECT_FALSE(result.ok) << statement;
    }
    // The row passed with each statement has the key "a", so its absence shows that none of them
    // inserted it.
    EXPECT_EQ(keys(), (QJsonArray{QStringLiteral("kept")}));
}

TEST_F(SqlServiceTest, RefusesConnectionStringsThatLeaveTheDataDirectory)
{
    SqlService sql(dataDir());
    // What follows "sqlite:" must be a plain file name. Even sub/x.db is refused, although it
    // would stay inside the data directory.
    for (const char *connection : {"sqlite:../x.db", "sqlite:/tmp/x.db", "sqlite:sub/x.db", "sqlite:..\\x.db",
                                   "sqlite:C:\\x.db", "sqlite:", "sqlite:..", "postgres:x.db", "tavorin.db"}) {
        const ServiceResult opened = sql.open(QString::fromLatin1(connection));
        EXPECT_FALSE(opened.ok) << connection;
        EXPECT_TRUE(opened.error.contains(QStringLiteral("not allowed"))) << connection;
    }
    // This is where ../x.db would land, one level above the data directory, so a refusal must also
    // leave no file behind.
    EXPECT_FALSE(QFileInfo::exists(QDir(root.path()).filePath(QStringLiteral("x.db"))));
}

} // namespace
