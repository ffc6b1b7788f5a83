#pragma once
// Products as billing finds and adds them: suggestions for a typed or scanned
// text, and products added at the till (quick-add).
#include "store/ProductSuggestions.h"
#include "store/Workspace.h"

#include <nlohmann/json.hpp>

#include <string>

class Database;
class UpdateStamps;

struct NewProduct {
    std::string barcode; // empty: numbered from the organisation's barcode settings
    std::string name;
    std::string brand;
    std::string category;
    std::string unit;
    std::string hsn;
    std::string size;
    std::string color;
    std::string scaleCode; // empty: not sold from a weighing scale's labels
    double gstPercent = 0;
    double mrp = 0;
    double salePrice = 0;
    double openingStock = 0;
    nlohmann::json moduleData = nlohmann::json::object();
};

struct QuickAddResult {
    bool barcodeTaken = false;
    bool scaleCodeTaken = false;
    std::string barcode;
    nlohmann::json product; // the new product's record when added
};

class ProductStore {
public:
    ProductStore(Database& db, UpdateStamps& stamps, SuggestPlan plan = {})
        : m_db(db), m_stamps(stamps), m_suggestions(db, plan) {}

    // Variants whose barcode equals the text come first (a scan), then those
    // whose barcode, name, brand or category contains it, by name (ProductSuggestions).
    nlohmann::json suggest(const Workspace& workspace, const std::string& text, int limit);
    // A barcode is unique within the workspace. The new variant carries a
    // fresh change stamp, so the next delta delivers it to every terminal.
    // So is a scale code.
    QuickAddResult quickAdd(const Workspace& workspace, const NewProduct& product);
    // The variants of the workspace's product with that scale code.
    nlohmann::json withScaleCode(const Workspace& workspace, const std::string& scaleCode);

private:
    Database& m_db;
    UpdateStamps& m_stamps;
    ProductSuggestions m_suggestions;
};
