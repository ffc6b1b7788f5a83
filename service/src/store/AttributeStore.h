#pragma once
// The values a workspace's products already use, offered as suggestions when
// a product is added at the till: brands, categories, units, names, HSN codes,
// design numbers, sizes, colours and the values of module fields.
#include "store/Workspace.h"

#include <map>
#include <string>
#include <vector>

class Database;

enum class Attribute { Brand, Category, Unit, Name, Hsn, Design, Size, Color };

class AttributeStore {
public:
    // Suggestion lists stay short enough to send and cache; a hypermarket's
    // catalogue would otherwise answer every product name.
    static constexpr int kMaxValues = 1000;

    explicit AttributeStore(Database& db) : m_db(db) {}

    // Distinct trimmed non-empty values in text order.
    std::vector<std::string> values(const Workspace& workspace, Attribute attribute);
    // For each key, the distinct values found under it in the products'
    // module data; a list contributes each element.
    std::map<std::string, std::vector<std::string>> moduleDataValues(
        const Workspace& workspace, const std::vector<std::string>& keys);

private:
    Database& m_db;
};
