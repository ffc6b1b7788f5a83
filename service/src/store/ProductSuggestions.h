#pragma once
// Product suggestions for a typed or scanned text: the variants whose barcode
// equals the text first (a scan), then every variant whose product's name,
// brand or category, or whose own barcode, contains it (LIKE, with % and _
// taken literally), by name and then variant id. Three plans give that same
// answer, each cheap for a different kind of text on a large workspace: join
// the few rows the trigram indexes name, walk the workspace in name order until
// the page is full, or rank every product the indexes name and join those that
// reach the page.
#include "store/Workspace.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

class Database;
class Statement;

// Where one plan hands over to the next; tests shrink them to reach every plan
// on a small catalogue.
struct SuggestPlan {
    // A text with at most this many hits in each trigram index is answered from the hits.
    size_t fewHits = 1000;
    // A text with more walks at most this many products in name order; a common
    // text fills the page long before.
    long long walkedProducts = 5000;
};

class ProductSuggestions {
public:
    ProductSuggestions(Database& db, SuggestPlan plan) : m_db(db), m_plan(plan) {}

    nlohmann::json find(const Workspace& workspace, const std::string& text, int limit);

private:
    struct Hits;
    struct Page;

    void addScanned(const Workspace& workspace, const std::string& text, Page& page);
    void addUnindexed(const Workspace& workspace, const std::string& text, Page& page);
    Hits trigramHits(const std::string& text, long long cap);
    void addFromHits(const Workspace& workspace, const std::string& text, const Hits& hits, Page& page);
    bool addWalkedInNameOrder(const Workspace& workspace, const std::string& text, const Hits& hits, Page& page);

    Database& m_db;
    SuggestPlan m_plan;
};
