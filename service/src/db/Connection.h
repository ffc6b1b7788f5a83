#pragma once
// What each database engine gives the storage code: a connection that runs
// SQL text and prepares statements, and the cursor of a prepared statement.
// Statement, Transaction and Database speak to these only, so the stores do
// not know which engine holds their rows.
#include <memory>
#include <string>
#include <string_view>

class Cursor {
public:
    virtual ~Cursor() = default;

    virtual void bindText(int index, std::string_view value) = 0;
    virtual void bindInteger(int index, long long value) = 0;
    virtual void bindReal(int index, double value) = 0;
    virtual void bindNull(int index) = 0;

    virtual bool step() = 0;
    virtual void reset() = 0;

    virtual std::string_view textView(int column) const = 0;
    virtual long long integer(int column) const = 0;
    virtual double real(int column) const = 0;
    virtual bool isNull(int column) const = 0;
};

class Connection {
public:
    virtual ~Connection() = default;

    virtual void execute(const std::string& sql) = 0;
    virtual std::unique_ptr<Cursor> prepare(const char* sql) = 0;
    virtual long long lastInsertId() = 0;
    virtual int changes() = 0;

    // A transaction that sees and writes as if it ran alone.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // Inside a transaction: waits until no other transaction holds the same
    // named lock (shared: none holds it exclusively), and holds it until this one ends.
    virtual void lockUntilCommit(const std::string& name, long long id, bool shared) = 0;

    // After a bulk write: lets the query planner see the tables as they now are.
    virtual void refreshPlannerStatistics() = 0;

    // False once the engine has lost the connection; the pool then opens another.
    virtual bool usable() = 0;
};
