#include "store/ProductSuggestions.h"

#include "db/Database.h"
#include "db/LikePattern.h"
#include "db/Statement.h"
#include "store/CatalogueRecords.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>

using nlohmann::json;

namespace {

// The rule every plan ends with, so that all of them answer the same rows in
// the same order. ?3 is the LIKE pattern, ?4 the rows wanted.
const char* const kVariantMatches
    = " AND (p.name LIKE ?3 ESCAPE '\\' OR p.brand LIKE ?3 ESCAPE '\\' OR p.category LIKE ?3 ESCAPE '\\'"
      " OR v.barcode LIKE ?3 ESCAPE '\\') ORDER BY p.name, v.id LIMIT ?4";

// The trigram indexes answer for a text of three characters or more. The
// index's query language ends a phrase at a NUL; such a text is not looked up.
bool indexable(const std::string& text)
{
    const auto continuationBytes
        = std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; });
    return std::distance(text.begin(), text.end()) - continuationBytes >= 3 && text.find('\0') == std::string::npos;
}

// The text as one phrase of the index's query language: every trigram of it,
// in order, inside one column.
std::string phrase(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

}

// The rows of the trigram indexes that may contain the text: products (name,
// brand, category) and variants (barcode), of every workspace. They fold more
// cases than LIKE and never fewer; LIKE decides.
struct ProductSuggestions::Hits {
    json productIds = json::array();
    json variantIds = json::array();
    bool productsComplete = true;
    bool variantsComplete = true;
};

// The suggestions found so far: the scanned variants, then the containing ones.
struct ProductSuggestions::Page {
    size_t limit;
    json records = json::array();
    std::set<long long> scanned;

    bool full() const { return records.size() >= limit; }

    // Adds the statement's rows (ordered, bound for limit + scanned rows) that
    // the scan did not already add, until the page is full.
    void addContaining(Statement& rows)
    {
        while (!full() && rows.step())
            if (!scanned.count(rows.integer(0)))
                records.push_back(CatalogueRecords::product(rows));
    }

    void dropContaining() { records.erase(records.begin() + static_cast<long>(scanned.size()), records.end()); }
};

json ProductSuggestions::find(const Workspace& workspace, const std::string& text, int limit)
{
    Page page { static_cast<size_t>(std::max(0, limit)) };
    auto guard = m_db.lock();
    addScanned(workspace, text, page);
    if (page.full())
        return page.records;
    if (!indexable(text)) {
        addUnindexed(workspace, text, page);
        return page.records;
    }
    const Hits hits = trigramHits(text, static_cast<long long>(m_plan.fewHits));
    if (hits.productsComplete && hits.variantsComplete)
        addFromHits(workspace, text, hits, page);
    else if (!addWalkedInNameOrder(workspace, text, hits, page))
        addFromHits(workspace, text, trigramHits(text, -1), page);
    return page.records;
}

void ProductSuggestions::addScanned(const Workspace& workspace, const std::string& text, Page& page)
{
    const std::string sql = std::string(CatalogueRecords::kProductColumns)
        + " WHERE v.store_id = ?1 AND v.module_code = ?2 AND v.barcode = ?3 ORDER BY v.id LIMIT ?4";
    Statement exact(m_db, sql.c_str());
    exact.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, text).bind(4, static_cast<long long>(page.limit));
    while (exact.step()) {
        page.scanned.insert(exact.integer(0));
        page.records.push_back(CatalogueRecords::product(exact));
    }
}

// A text too short for the indexes walks the workspace's products in name
// order, matching barcodes once beside that walk; a common one stops early.
void ProductSuggestions::addUnindexed(const Workspace& workspace, const std::string& text, Page& page)
{
    const std::string sql = std::string(CatalogueRecords::kProductColumns)
        + " WHERE p.store_id = ?1 AND p.module_code = ?2 AND (p.name LIKE ?3 ESCAPE '\\' OR p.brand LIKE ?3 ESCAPE '\\'"
          " OR p.category LIKE ?3 ESCAPE '\\' OR p.id IN (SELECT product_id FROM product_variants"
          " WHERE store_id = ?1 AND module_code = ?2 AND barcode LIKE ?3 ESCAPE '\\'))"
        + kVariantMatches;
    Statement rows(m_db, sql.c_str());
    rows.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, LikePattern::containing(text))
        .bind(4, static_cast<long long>(page.limit + page.scanned.size()));
    page.addContaining(rows);
}

// At most cap + 1 rows of each index (cap -1: all), so that a common text
// costs no more than a rare one to recognise.
ProductSuggestions::Hits ProductSuggestions::trigramHits(const std::string& text, long long cap)
{
    Hits hits;
    const auto collect = [&](const char* sql, json& ids) {
        Statement rows(m_db, sql);
        rows.bind(1, phrase(text)).bind(2, cap < 0 ? -1 : cap + 1);
        while (rows.step())
            ids.push_back(rows.integer(0));
        return cap < 0 || ids.size() <= static_cast<size_t>(cap);
    };
    hits.productsComplete
        = collect("SELECT rowid FROM product_search WHERE product_search MATCH ?1 LIMIT ?2", hits.productIds);
    hits.variantsComplete
        = collect("SELECT rowid FROM barcode_search WHERE barcode_search MATCH ?1 LIMIT ?2", hits.variantIds);
    return hits;
}

// Joins, tests and sorts the hits. With many hits only the products that can
// reach the page are joined to their variants: those named up to the name of
// the page's last matching product (each product has a variant or more), and
// the barcode hits; should products without variants leave the page short,
// every hit is joined.
void ProductSuggestions::addFromHits(const Workspace& workspace, const std::string& text, const Hits& hits, Page& page)
{
    const auto add = [&](bool narrowed) {
        // The unary + keeps the planner off the workspace's name index, which would
        // walk every product of the workspace: the hits drive.
        const std::string products = narrowed
            ? "WITH named(id, name) AS (SELECT p.id, p.name FROM json_each(?5) AS hit CROSS JOIN products p ON p.id = hit.value"
              " WHERE p.store_id = ?1 AND p.module_code = ?2 AND (p.name LIKE ?3 ESCAPE '\\' OR p.brand LIKE ?3 ESCAPE '\\'"
              " OR p.category LIKE ?3 ESCAPE '\\'))"
              // A BLOB sorts after every text: with fewer matching products than wanted, all of them.
              " SELECT id FROM named WHERE name <= COALESCE((SELECT name FROM named ORDER BY name LIMIT 1 OFFSET ?4 - 1), x'')"
            : "SELECT value FROM json_each(?5)";
        const std::string sql = std::string(CatalogueRecords::kProductColumns)
            + " WHERE v.id IN (SELECT id FROM product_variants WHERE product_id IN (" + products + ")"
              " UNION SELECT value FROM json_each(?6)) AND +p.store_id = ?1 AND +p.module_code = ?2"
            + kVariantMatches;
        Statement rows(m_db, sql.c_str());
        rows.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, LikePattern::containing(text))
            .bind(4, static_cast<long long>(page.limit + page.scanned.size()))
            .bind(5, hits.productIds.dump()).bind(6, hits.variantIds.dump());
        page.addContaining(rows);
    };
    const bool many = hits.productIds.size() > m_plan.fewHits;
    add(many);
    if (many && !page.full()) {
        page.dropContaining();
        add(false);
    }
}

// Walks the workspace's products in name order up to the walked-products
// bound: every product named before the bound's name is examined, so a page
// filled from them is the answer. Answers false, adding nothing, when the page
// stays short while more products lie beyond the bound (the text is common
// elsewhere, or only past the bound). Products are tested on the name index
// alone; their variants are read only for the products that match or whose
// variants' barcodes the index named.
bool ProductSuggestions::addWalkedInNameOrder(const Workspace& workspace, const std::string& text, const Hits& hits,
    Page& page)
{
    std::optional<std::string> bound;
    {
        Statement last(m_db,
            "SELECT name FROM products WHERE store_id = ?1 AND module_code = ?2 ORDER BY name LIMIT 1 OFFSET ?3");
        last.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, m_plan.walkedProducts - 1);
        if (last.step())
            bound = last.text(0);
    }
    // Strictly before the bound's name: at most that many products however many share a name.
    std::string sql = std::string(CatalogueRecords::kProductColumns) + " WHERE p.store_id = ?1 AND p.module_code = ?2"
        + (bound ? " AND p.name < ?5" : "");
    // With many barcode hits a product cannot be ruled out on the index: each walked one's variants are tested.
    if (hits.variantsComplete)
        sql += " AND (p.name LIKE ?3 ESCAPE '\\' OR p.brand LIKE ?3 ESCAPE '\\' OR p.category LIKE ?3 ESCAPE '\\'"
               " OR p.id IN (SELECT product_id FROM product_variants WHERE id IN (SELECT value FROM json_each(?6))))";
    sql += kVariantMatches;
    Statement rows(m_db, sql.c_str());
    rows.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, LikePattern::containing(text))
        .bind(4, static_cast<long long>(page.limit + page.scanned.size()));
    if (bound)
        rows.bind(5, *bound);
    if (hits.variantsComplete)
        rows.bind(6, hits.variantIds.dump());
    page.addContaining(rows);
    if (page.full() || !bound)
        return true;
    page.dropContaining();
    return false;
}
