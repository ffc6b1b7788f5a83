#pragma once
// Rolls back unless committed, so an exception part-way leaves no half-made
// sale, allocation or seed behind. Database::transaction runs work in one and
// runs it again after a clash with a concurrent transaction; use that for
// writes that other service processes may make at the same time.
#include <optional>

#include "db/Database.h"

class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    std::optional<Database::Lease> m_lease;
    Connection& m_connection;
    bool m_open = true;
};
