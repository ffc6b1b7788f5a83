#pragma once
// Product suggestions for a typed or scanned text: the variants whose barcode
// equals the text first (a scan), then every variant whose product's name,
// brand or category, or whose own barcode, contains it (LIKE, with % and _
// taken literally), by name and then variant id.
// On SQLite one trigram index over all four, keyed by each variant's place in
// that order (SuggestOrder), is read in key order until the page is full, with
// the variants written since tested beside it.
// On PostgreSQL the products holding the text's rarest piece are first read in
// name order from a table of pieces kept beside the rows, which stops once the
// page is full. When that cannot answer, three plans give the same answer,
// each cheap for a different kind of text on a large workspace: join the few
// products and variants the trigram indexes and the matching brands and
// categories name, walk the workspace in name order until the page is full, or
// rank all of those products and join the ones that reach the page; a text of
// two characters, which has no trigram of its own, through the rows' doubled
// texts.
// A single character walks the workspace.
#include "store/Workspace.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class Database;
class Statement;

// Where one plan hands over to the next; tests shrink them to reach every plan
// on a small catalogue.
struct SuggestPlan {
    // When the pieces cannot answer, a text walks at most this many products in name order: one
    // found in more than a fortieth of them fills the page well before; a
    // rarer one, or one found only farther along, ranks its hits instead,
    // which costs less than a longer walk that fails.
    long long walkedProducts = 1000;
    // On PostgreSQL each walked product is read from the table, and the hits are ranked
    // without reading their variants: a walk goes this many times less far.
    static constexpr long long kTableWalkDivisor = 4;
    // Brands and categories are read as distinct values up to this many of each
    // in a workspace; past it, every product is tested.
    size_t distinctValues = 5000;
};

class ProductSuggestions {
public:
    ProductSuggestions(Database& db, SuggestPlan plan) : m_db(db), m_plan(plan) {}

    nlohmann::json find(const Workspace& workspace, const std::string& text, int limit);

private:
    struct Page;

    void addScanned(const Workspace& workspace, const std::string& text, Page& page);
    void addUnindexed(const Workspace& workspace, const std::string& text, Page& page);
    void addFromOrderedIndex(const Workspace& workspace, const std::string& text, bool pair, Page& page);
    void addFromTrigramIndexes(const Workspace& workspace, const std::string& text, bool pair, Page& page);
    bool addReadInNameOrder(const Workspace& workspace, const std::string& text, const std::vector<long long>& byValue,
        Page& page);
    void addProductsNamed(const Workspace& workspace, const std::string& name, nlohmann::json& ids);
    void addContainingRows(const std::string& sql, const Workspace& workspace, const std::string& text, Page& page,
        const std::optional<std::string>& nameBound = std::nullopt);
    std::optional<std::vector<long long>> leadingProductsOfMatchingValues(
        const Workspace& workspace, const std::string& text, const Page& page);
    std::optional<std::string> walkedProductsBound(const Workspace& workspace, long long products);

    Database& m_db;
    SuggestPlan m_plan;
};
