#include "core/SqlService.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString offlineDb = QStringLiteral("sqlite:tavorin_offline.db");

class SqlServiceTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString dataDir() const { return QDir(root.path()).filePath(QStringLiteral("app.tavorin.terminal")); }
};

TEST_F(SqlServiceTest, FirstOpenCreatesDirectoryAndFileAndALaterStartReusesIt)
{
    {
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
    const ServiceResult first = sql.execute(offlineDb, QStringLiteral("INSERT INTO t (n, r, s, z) VALUES (?, ?, ?, ?)"),
                                            {42, 1050.75, QStringLiteral("Kurta ₹"), QJsonValue(QJsonValue::Null)});
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_EQ(first.value.toArray(), (QJsonArray{1, 1}));
    const ServiceResult second = sql.execute(offlineDb, QStringLiteral("INSERT INTO t (n, r, s) VALUES (?, ?, ?)"), {true, 0.5, QStringLiteral("x")});
    EXPECT_EQ(second.value.toArray(), (QJsonArray{1, 2}));
    const ServiceResult updated = sql.execute(offlineDb, QStringLiteral("UPDATE t SET n = n + 1"), {});
    EXPECT_EQ(updated.value.toArray().at(0).toInt(), 2);

    const ServiceResult rows = sql.select(offlineDb, QStringLiteral("SELECT id, n, r, s, z, typeof(n) AS tn FROM t ORDER BY id"), {});
    ASSERT_TRUE(rows.ok);
    const QJsonObject row = rows.value.toArray().at(0).toObject();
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
    EXPECT_FALSE(sql.execute(offlineDb, QStringLiteral("INSERT INTO t VALUES (?)"), {}).ok);
    EXPECT_FALSE(sql.execute(offlineDb, QStringLiteral("DELETE FROM t; DROP TABLE t"), {}).ok);
    EXPECT_FALSE(sql.select(QStringLiteral("sqlite:never_opened.db"), QStringLiteral("SELECT 1"), {}).ok);
}

TEST_F(SqlServiceTest, RefusesConnectionStringsThatLeaveTheDataDirectory)
{
    SqlService sql(dataDir());
    for (const char *connection : {"sqlite:../x.db", "sqlite:/tmp/x.db", "sqlite:sub/x.db", "sqlite:..\\x.db",
                                   "sqlite:C:\\x.db", "sqlite:", "sqlite:..", "postgres:x.db", "tavorin.db"}) {
        const ServiceResult opened = sql.open(QString::fromLatin1(connection));
        EXPECT_FALSE(opened.ok) << connection;
        EXPECT_TRUE(opened.error.contains(QStringLiteral("not allowed"))) << connection;
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(root.path()).filePath(QStringLiteral("x.db"))));
}

} // namespace
