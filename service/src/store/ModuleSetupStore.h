#pragma once
// How an organisation has set up each business module: the product fields it
// uses, its own fields, default units and the columns billing shows.
#include <nlohmann/json.hpp>

#include <string>

class Database;

class ModuleSetupStore {
public:
    explicit ModuleSetupStore(Database& db) : m_db(db) {}

    // A module never set up answers an empty blueprint with no column
    // preferences, so the terminal falls back to its own default columns.
    nlohmann::json setup(long long orgId, const std::string& moduleCode);

private:
    Database& m_db;
};
