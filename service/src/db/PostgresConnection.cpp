/*
 * Runs the storage code's SQL on a PostgreSQL server through libpq. A cursor rewrites ? parameters
 * to $n once and collects bound values as text; its first step has the connection prepare the SQL,
 * or reuse it, and run it. The whole result is then held in memory and read row by row. Failed
 * statements go through fail, which turns SQLSTATE codes into the exception classes by which
 * callers tell a clash from a lost server.
 */
#include "db/PostgresConnection.h"

#include "db/DatabaseError.h"

#include <libpq-fe.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

bool isUnavailable(PGconn* connection, const char* state)
{
    if (PQstatus(connection) != CONNECTION_OK)
        return true;
    // Connection exceptions, and the server shutting down or restarting.
    return state && (std::strncmp(state, "08", 2) == 0 || std::strncmp(state, "57P", 3) == 0);
}

[[noreturn]] void fail(PGconn* connection, PGresult* result, const std::string& what)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    const std::string code = state ? state : "";
    PQclear(result);
    // 40001 is a serialization failure and 40P01 a deadlock, clashes that running the transaction
    // again can resolve.
    if (code == "40001" || code == "40P01")
        throw TransactionConflict(what + ": " + message);
    // 23505 is a unique violation. Being a TransactionConflict it is retried too, so a lasting
    // duplicate is thrown only after the last attempt of Database::transaction.
    if (code == "23505")
        throw UniqueKeyTaken(what + ": " + message);
    if (isUnavailable(connection, state))
        throw DatabaseUnavailable("the database server is unreachable: " + message);
    throw DatabaseError(what + ": " + message);
}

// Passes a good result on to the caller, who must PQclear it. A null result counts as a fatal
// error.
PGresult* checked(PGconn* connection, PGresult* result, const std::string& what)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(connection, result, what);
    return result;
}

void ignoreNotice(void*, const char*) { }

// PostgreSQL refuses text that is not UTF-8 or holds a NUL; SQLite keeps any
// bytes. Such bytes (only ever in a searched or looked-up text: stored text
// comes from JSON bodies, which are UTF-8) become U+FFFD, so the lookup finds
// nothing, as it does on SQLite, instead of failing.
std::string storableText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = bytes[i];
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // The length test comes before the loop reads bytes[i + k], so a character cut off at the
        // end of the text is replaced, not read past.
        bool valid = lead != 0 && length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k)
            valid = (bytes[i + k] & 0xC0) == 0x80;
        if (valid && length > 1) {
            // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8 either.
            unsigned cp = lead & (0xFF >> (length + 1));
            // E2 82 AC: the mask leaves 2, then come 0x82 and 0x20AC, which is at least 0x800 and
            // passes. C0 80 gives 0, below 0x80, and fails.
            for (size_t k = 1; k < length; ++k)
                cp = (cp << 6) | (bytes[i + k] & 0x3F);
            const unsigned least[] = { 0, 0, 0x80, 0x800, 0x10000 };
            valid = cp >= least[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so good characters after a broken lead survive: C3 41
            // becomes U+FFFD and A.
            ++i;
        }
    }
    return out;
}

// Nothing reaches the server until the first step, so errors in the SQL show up there and not in
// prepare. The connection must outlive the cursor.
class PostgresCursor : public Cursor {
public:
    PostgresCursor(PostgresConnection& connection, const char* sql)
        : m_connection(connection)
        , m_sql(PostgresSql::withNumberedParameters(sql))
    {
    }
    ~PostgresCursor() override { PQclear(m_result); }

    void bindText(int index, std::string_view value) override { slot(index) = storableText(value); }
    void bindInteger(int index, long long value) override { slot(index) = std::to_string(value); }
    void bindReal(int index, double value) override
    {
        if (std::isinf(value)) {
            slot(index) = value > 0 ? "Infinity" : "-Infinity";
            return;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", value);
        slot(index) = text;
    }
    void bindNull(int index) override { slot(index).reset(); }

    bool step() override
    {
        if (!m_result) {
            std::vector<const char*> values;
            std::vector<int> lengths;
            for (const auto& value : m_values) {
                // libpq ignores lengths for text-format values and reads up to the NUL that ends a
                // std::string; storableText has replaced any inner NUL that would cut the value
                // short. A null pointer means SQL NULL.
                values.push_back(value ? value->data() : nullptr);
                lengths.push_back(value ? static_cast<int>(value->size()) : 0);
            }
            m_result = m_connection.run(m_sql, static_cast<int>(values.size()), values.data(), lengths.data());
            m_row = -1;
        }
        return ++m_row < PQntuples(m_result);
    }

    void reset() override
    {
        // Dropping the result makes the next step run the statement again. The values go as well,
        // so every parameter has to be bound anew.
        PQclear(m_result);
        m_result = nullptr;
        m_values.clear();
    }

    std::string_view textView(int column) const override
    {
        // NULL and empty text both come out empty; isNull tells them apart. The view points into
        // m_result and dies with reset or the cursor.
        if (PQgetisnull(m_result, m_row, column))
            return {};
        return std::string_view(PQgetvalue(m_result, m_row, column),
            static_cast<size_t>(PQgetlength(m_result, m_row, column)));
    }
    long long integer(int column) const override
    {
        const char* value = PQgetvalue(m_result, m_row, column);
        // Conditions come back as booleans, which SQLite gives as 1 and 0.
        if (value[0] == 't' && value[1] == '\0')
            return 1;
        if (value[0] == 'f' && value[1] == '\0')
            return 0;
        return std::strtoll(value, nullptr, 10);
    }
    double real(int column) const override { return std::strtod(PQgetvalue(m_result, m_row, column), nullptr); }
    bool isNull(int column) const override { return PQgetisnull(m_result, m_row, column) != 0; }

private:
    std::optional<std::string>& slot(int index)
    {
        // Indexes start at 1. Binding 3 first grows the list to three, and 1 and 2 go out as NULL
        // unless bound later.
        if (static_cast<int>(m_values.size()) < index)
            m_values.resize(static_cast<size_t>(index));
        return m_values[static_cast<size_t>(index - 1)];
    }

    PostgresConnection& m_connection;
    std::string m_sql;
    std::vector<std::optional<std::string>> m_values;
    PGresult* m_result = nullptr;
    int m_row = -1;
};

}

namespace PostgresSql {

// A bare ? takes the number after the highest so far, as in SQLite: a = ? AND b = ?3 AND c = ?
// gives $1, $3 and $4. Each ? outside quotes becomes a parameter, so PostgreSQL's jsonb ?
// operators cannot be used here.
std::string withNumberedParameters(const char* sql)
{
    std::string out;
    int highest = 0;
    char quote = 0;
    for (const char* c = sql; *c; ++c) {
        // A doubled quote, as in 'it''s', closes the text and at once reopens it, so it needs no
        // case of its own.
        if (quote) {
            out += *c;
            if (*c == quote)
                quote = 0;
            continue;
        }
        if (*c == '\'' || *c == '"') {
            quote = *c;
            out += *c;
            continue;
        }
        if (*c != '?') {
            out += *c;
            continue;
        }
        int number = 0;
        while (c[1] >= '0' && c[1] <= '9')
            number = number * 10 + (*++c - '0');
        if (number == 0)
            number = highest + 1;
        highest = std::max(highest, number);
        out += '$' + std::to_string(number);
    }
    return out;
}

}

PostgresConnection::PostgresConnection(const std::string& address)
{
    PQconninfoOption* options = PQconninfoParse(address.c_str(), nullptr);
    if (!options)
        throw DatabaseError("the database address is not a PostgreSQL connection string");
    bool hasPassword = false;
    // PQconninfoParse fills in only what the address itself holds, so a password set in PGPASSWORD
    // does not trip this check.
    for (PQconninfoOption* option = options; option->keyword; ++option)
        if (std::strcmp(option->keyword, "password") == 0 && option->val && *option->val)
            hasPassword = true;
    PQconninfoFree(options);
    // An address is seen in process lists and logs: the password belongs in PGPASSWORD or ~/.pgpass.
    if (hasPassword)
        throw DatabaseError("the database address must not hold a password; set PGPASSWORD or use ~/.pgpass");

    // The address's own connect_timeout, if it has one, wins over this one.
    const char* keywords[] = { "connect_timeout", "application_name", "dbname", nullptr };
    const char* values[] = { "5", "tavorin-service", address.c_str(), nullptr };
    // The final 1 makes libpq expand dbname as a whole connection string; later entries override
    // earlier ones, so dbname has to come last.
    m_connection = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(m_connection) != CONNECTION_OK) {
        std::string message = PQerrorMessage(m_connection);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        PQfinish(m_connection);
        m_connection = nullptr;
        throw DatabaseUnavailable("cannot connect to the PostgreSQL database: " + message);
    }
    PQsetNoticeProcessor(m_connection, ignoreNotice, nullptr);
    execute("SET client_encoding = 'UTF8'");
    // The store locks rely on a later read seeing what the lock's previous holder
    // committed: READ COMMITTED, whatever the database's default is set to.
    execute("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL READ COMMITTED");
}

PostgresConnection::~PostgresConnection()
{
    PQfinish(m_connection);
}

void PostgresConnection::execute(const std::string& sql)
{
    PGresult* result = checked(m_connection, PQexec(m_connection, sql.c_str()), "statement failed");
    noteChanges(result);
    PQclear(result);
}

std::unique_ptr<Cursor> PostgresConnection::prepare(const char* sql)
{
    return std::make_unique<PostgresCursor>(*this, sql);
}

const std::string& PostgresConnection::preparedName(const std::string& sql)
{
    const auto found = m_prepared.find(sql);
    if (found != m_prepared.end())
        return found->second;
    // Each distinct SQL text keeps one statement, s1, s2 and so on, for as long as the connection
    // lives, so values should be bound and not written into the SQL.
    const std::string name = "s" + std::to_string(m_prepared.size() + 1);
    PQclear(checked(m_connection, PQprepare(m_connection, name.c_str(), sql.c_str(), 0, nullptr), "prepare failed"));
    return m_prepared.emplace(sql, name).first->second;
}

pg_result* PostgresConnection::run(const std::string& sql, int count, const char* const* values, const int* lengths)
{
    const std::string& name = preparedName(sql);
    // The final 0 asks for results as text, which the cursor's integer and real parse. The caller
    // owns the result.
    PGresult* result = checked(
        m_connection, PQexecPrepared(m_connection, name.c_str(), count, values, lengths, nullptr, 0), "step failed");
    noteChanges(result);
    return result;
}

long long PostgresConnection::lastInsertId()
{
    // lastval gives the last sequence value drawn in this session, so it must follow the insert on
    // the same connection; it fails when none was drawn yet.
    PGresult* result = checked(m_connection, PQexec(m_connection, "SELECT lastval()"), "statement failed");
    const long long id = std::strtoll(PQgetvalue(result, 0, 0), nullptr, 10);
    PQclear(result);
    return id;
}

// Rows the last INSERT, UPDATE or DELETE changed, as SQLite counts them: a
// query in between leaves the count as it was.
void PostgresConnection::noteChanges(pg_result* result)
{
    // The command tag reads like UPDATE 3, and PQcmdTuples gives the 3. SELECT, BEGIN and COMMIT
    // leave m_changes alone.
    const std::string status = PQcmdStatus(result);
    if (status.rfind("INSERT", 0) == 0 || status.rfind("UPDATE", 0) == 0 || status.rfind("DELETE", 0) == 0)
        m_changes = std::atoi(PQcmdTuples(result));
}

int PostgresConnection::changes()
{
    return m_changes;
}

void PostgresConnection::begin()
{
    execute("BEGIN");
}

void PostgresConnection::lockUntilCommit(const std::string& name, long long id, bool shared)
{
    // Two keys: the name's hash and the id folded into 32 bits. Two records
    // sharing a key only wait for each other longer.
    const std::string idKey = std::to_string(static_cast<int>(id % 2147483647));
    // The remainder stays within 2147483646 either side of zero, so it fits int4; id 2147483648
    // becomes 1 and shares its lock with id 1.
    const char* values[] = { name.c_str(), idKey.c_str() };
    const int lengths[] = { static_cast<int>(name.size()), static_cast<int>(idKey.size()) };
    // Outside a transaction the lock would end with this very statement and guard nothing after
    // it.
    PQclear(run(shared ? "SELECT pg_advisory_xact_lock_shared(hashtext($1), $2::int4)"
                       : "SELECT pg_advisory_xact_lock(hashtext($1), $2::int4)",
        2, values, lengths));
}

void PostgresConnection::commit()
{
    execute("COMMIT");
}

void PostgresConnection::rollback()
{
    execute("ROLLBACK");
}

bool PostgresConnection::usable()
{
    // Reads the state libpq keeps, with no round trip, so a dropped server shows only after a call
    // on this connection has failed.
    return PQstatus(m_connection) == CONNECTION_OK;
}
