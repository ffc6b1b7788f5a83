#pragma once
// Saved bills (final and drafts) read back in the shape the terminal loads
// into a bill: customer, invoice type, discounts and lines that name their
// product and variant.
#include "store/Workspace.h"

#include <nlohmann/json.hpp>

class Database;

class SavedBills {
public:
    explicit SavedBills(Database& db) : m_db(db) {}

    // The workspace's bill with that id; null when it has none.
    nlohmann::json find(const Workspace& workspace, long long saleId);
    // The workspace's final bill under that invoice number; null when it has none.
    nlohmann::json findFinal(const Workspace& workspace, const std::string& invoiceNumber);
    // The workspace's drafts, newest first.
    nlohmann::json drafts(const Workspace& workspace, int limit);

private:
    Database& m_db;
};
