#pragma once
// Rolls back unless committed, so an exception part-way leaves no half-made
// sale, allocation or seed behind.
class Database;

class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_db;
    bool m_open = true;
};
