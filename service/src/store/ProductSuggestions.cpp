#include "store/ProductSuggestions.h"

#include "db/Database.h"
#include "db/LikePattern.h"
#include "db/Statement.h"
#include "store/CatalogueRecords.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <utility>
#include <vector>

using nlohmann::json;

namespace {

// A product whose name, brand or category contains the text; ?3 is the LIKE pattern.
#define PRODUCT_MATCHES "p.name LIKE ?3 ESCAPE '\\' OR p.brand LIKE ?3 ESCAPE '\\' OR p.category LIKE ?3 ESCAPE '\\'"

// The rule every plan ends with, so that all of them answer the same rows in
// the same order. ?4 is the rows wanted.
const char* const kVariantMatches = " AND (" PRODUCT_MATCHES " OR v.barcode LIKE ?3 ESCAPE '\\') ORDER BY p.name, v.id LIMIT ?4";

// The trigram indexes answer for a text of three characters or more. The
// index's query language ends a phrase at a NUL; such a text is not looked up.
bool indexable(const std::string& text)
{
    const auto continuationBytes
        = std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; });
    return std::distance(text.begin(), text.end()) - continuationBytes >= 3 && text.find('\0') == std::string::npos;
}

// A text of two ASCII characters: too short for a trigram of its own, it is
// found through the trigrams that begin with it, or at the very end of a row.
bool pairIndexable(const std::string& text)
{
    return text.size() == 2 && std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && c < 0x7f; });
}

// The text with its ASCII letters lower-cased, as the trigram indexes and lower() fold them.
std::string asciiLowerCased(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The text with every character written twice: a row's doubled text holds the doubled
// text exactly where the row holds the text, so that a pair of characters has trigrams.
std::string doubled(const std::string& text)
{
    std::string twice;
    for (size_t at = 0; at < text.size();) {
        size_t end = at + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        twice += text.substr(at, end - at) + text.substr(at, end - at);
        at = end;
    }
    return twice;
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

// What the index is asked for: the text, or for a long run of digits its last ones.
std::string askedText(const std::string& text)
{
    constexpr size_t kNarrowingDigits = 6;
    const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits && text.size() > kNarrowingDigits ? text.substr(text.size() - kNarrowingDigits) : text;
}

// The SQL with the dialect's LIKE: SQLite's ignores the case of ASCII letters,
// and the dialect names the operator that does so on the other engine.
std::string withDialectLike(std::string sql, const Dialect& dialect)
{
    const std::string like = dialect.like;
    for (size_t at = sql.find(" LIKE "); like != "LIKE" && at != std::string::npos; at = sql.find(" LIKE ", at))
        sql.replace(at + 1, 4, like);
    return sql;
}

}

// The suggestions found so far: the scanned variants, then the containing ones.
struct ProductSuggestions::Page {
    explicit Page(size_t wanted) : limit(wanted) { }

    size_t limit;
    json records = json::array();
    std::set<long long> scanned;

    bool full() const { return records.size() >= limit; }
    // Rows a statement must give to fill the page: the scanned ones may come again among them.
    long long wanted() const { return static_cast<long long>(limit + scanned.size()); }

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
    Page page(static_cast<size_t>(std::max(0, limit)));
    auto guard = m_db.lock();
    addScanned(workspace, text, page);
    if (page.full())
        return page.records;
    const bool pair = !indexable(text) && pairIndexable(text);
    if (!indexable(text) && !pair) {
        addUnindexed(workspace, text, page);
        return page.records;
    }
    if (m_db.engine() == Engine::Postgres) {
        addFromTrigramIndexes(workspace, text, pair, page);
        return page.records;
    }
    addFromOrderedIndex(workspace, text, pair, page);
    return page.records;
}

// SQLite: the index names its hits by their places in the order of the page,
// so its hits of the workspace are read in that order and only until the page
// is full; the variants without a place are tested beside them, and the two
// merged by name. For a long run of digits the index is asked for its last
// ones: barcodes of one maker share their leading digits, whose trigrams name
// nearly every variant, and every row holding the text holds its last digits.
// A pair of characters is asked for every trigram that begins with it.
void ProductSuggestions::addFromOrderedIndex(const Workspace& workspace, const std::string& text, bool pair, Page& page)
{
    const std::string columns = CatalogueRecords::kProductColumns;
    const std::string selected = columns.substr(0, columns.find(" FROM "));
    const std::string matches = " AND p.store_id = ?1 AND p.module_code = ?2 AND (" PRODUCT_MATCHES " OR v.barcode LIKE ?3 ESCAPE '\\')";
    const std::string asked = pair
        ? "(SELECT IFNULL(group_concat('\"' || replace(term, '\"', '\"\"') || '\"', ' OR '), '\"\"') FROM suggest_terms"
          " WHERE term >= ?5 AND term < ?6)"
        : "?5";
    const std::string sql = "SELECT * FROM (SELECT * FROM (" + selected
        + " FROM suggest_search AS hit CROSS JOIN suggest_places AS place ON place.place = hit.rowid"
          " CROSS JOIN product_variants v ON v.id = place.variant_id CROSS JOIN products p ON p.id = v.product_id"
          " WHERE suggest_search MATCH " + asked
        + " AND hit.rowid BETWEEN (SELECT first_place FROM suggest_workspaces WHERE store_id = ?1 AND module_code = ?2)"
          " AND (SELECT last_place FROM suggest_workspaces WHERE store_id = ?1 AND module_code = ?2)"
        + matches + " ORDER BY hit.rowid LIMIT ?4)"
        + " UNION ALL " + selected
        + " FROM suggest_unplaced AS unplaced CROSS JOIN product_variants v ON v.id = unplaced.variant_id"
          " CROSS JOIN products p ON p.id = v.product_id WHERE 1" + matches
        + ") ORDER BY name, id LIMIT ?4";
    Statement rows(m_db, sql.c_str());
    rows.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, LikePattern::containing(text))
        .bind(4, page.wanted());
    if (pair) {
        const std::string from = asciiLowerCased(text);
        rows.bind(5, from).bind(6, from + "\xF4\x8F\xBF\xBF");
    } else {
        rows.bind(5, phrase(askedText(text)));
    }
    page.addContaining(rows);
}

// For each distinct brand and category of the workspace that contains the
// text, its products that have variants, in name order, as many as the page
// holds and any sharing the last one's name. A product of such a value that is
// not among them has at least a page of matching variants named before it, so
// it cannot reach the page. None (unknown) when the workspace has more
// distinct values than the plan reads.
std::optional<std::vector<long long>> ProductSuggestions::leadingProductsOfMatchingValues(
    const Workspace& workspace, const std::string& text, const Page& page)
{
    const long long wanted = page.wanted();
    std::vector<long long> ids;
    for (const std::string column : { "brand", "category" }) {
        // One index seek per distinct value, whatever the number of products.
        Statement values(m_db,
            withDialectLike("WITH RECURSIVE value(v) AS (SELECT MIN(" + column + ") FROM products WHERE store_id = ?1 AND module_code = ?2"
             " UNION ALL SELECT (SELECT MIN(" + column + ") FROM products WHERE store_id = ?1 AND module_code = ?2 AND "
             + column + " > value.v) FROM value WHERE value.v IS NOT NULL)"
             " SELECT v, CASE WHEN v LIKE ?3 ESCAPE '\\' THEN 1 ELSE 0 END FROM value WHERE v IS NOT NULL",
                m_db.dialect())
                .c_str());
        values.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, LikePattern::containing(text));
        std::vector<std::string> matching;
        for (size_t read = 0; values.step(); ++read) {
            if (read >= m_plan.distinctValues)
                return std::nullopt;
            if (values.integer(1))
                matching.push_back(values.text(0));
        }
        // The first ones by name, then those sharing the last one's name (an engine that
        // sends every row of an unbounded query at once would send all of the value's).
        const std::string ofValue = "FROM products p WHERE p.store_id = ?1 AND p.module_code = ?2 AND p." + column
            + " = ?3 AND EXISTS (SELECT 1 FROM product_variants v WHERE v.product_id = p.id)";
        Statement leading(m_db, ("SELECT p.id, p.name " + ofValue + " ORDER BY p.name LIMIT ?4").c_str());
        Statement tied(m_db, ("SELECT p.id " + ofValue + " AND p.name = ?4").c_str());
        for (const std::string& value : matching) {
            leading.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, value).bind(4, wanted);
            std::set<long long> taken;
            std::string lastName;
            while (leading.step()) {
                taken.insert(leading.integer(0));
                ids.push_back(leading.integer(0));
                lastName = leading.text(1);
            }
            leading.reset();
            if (static_cast<long long>(taken.size()) < wanted)
                continue;
            tied.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, value).bind(4, lastName);
            while (tied.step())
                if (!taken.count(tied.integer(0)))
                    ids.push_back(tied.integer(0));
            tied.reset();
        }
    }
    return ids;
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
        + " WHERE p.store_id = ?1 AND p.module_code = ?2 AND (" PRODUCT_MATCHES " OR p.id IN (SELECT product_id FROM product_variants"
          " WHERE store_id = ?1 AND module_code = ?2 AND barcode LIKE ?3 ESCAPE '\\'))"
        + kVariantMatches;
    addContainingRows(sql, workspace, text, page);
}

// Runs a query of the containing rows that takes the store (?1), the module
// (?2), the LIKE pattern (?3), the rows wanted (?4) and a name bound (?5) if given.
void ProductSuggestions::addContainingRows(const std::string& sql, const Workspace& workspace, const std::string& text,
    Page& page, const std::optional<std::string>& nameBound)
{
    const std::string forEngine = withDialectLike(sql, m_db.dialect());
    Statement rows(m_db, forEngine.c_str());
    rows.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, LikePattern::containing(text))
        .bind(4, page.wanted());
    if (nameBound)
        rows.bind(5, *nameBound);
    page.addContaining(rows);
}

// PostgreSQL: a common text fills the page from the first products in name
// order (every product named before the walked-products bound is tested, so
// a page filled from them is the answer); otherwise the pg_trgm indexes name
// the products containing the text (for a pair of characters, the doubled
// texts' indexes), the first of them by name are joined to their variants,
// tested and sorted, and only when they fall short every match is.
void ProductSuggestions::addFromTrigramIndexes(const Workspace& workspace, const std::string& text, bool pair, Page& page)
{
    const std::optional<std::vector<long long>> byValue = leadingProductsOfMatchingValues(workspace, text, page);
    if (byValue && addReadInNameOrder(workspace, text, *byValue, page))
        return;
    const long long walked = std::max(1LL, m_plan.walkedProducts / SuggestPlan::kTableWalkDivisor);
    const std::optional<std::string> bound = walkedProductsBound(workspace, walked);
    if (bound) {
        // The first products in name order (the bound's name at the last of them) drive,
        // each joined to its own variants (the lateral join is not flattened): the planner
        // would otherwise read or hash every product or variant of the workspace, and the walk
        // of a common text stops at the page's last product.
        const std::string columns = CatalogueRecords::kProductColumns;
        addContainingRows(columns.substr(0, columns.find(" FROM "))
                + " FROM (SELECT * FROM products WHERE store_id = ?1 AND module_code = ?2 ORDER BY name LIMIT "
                + std::to_string(walked) + ") p CROSS JOIN LATERAL"
                  " (SELECT * FROM product_variants WHERE product_id = p.id OFFSET 0) v WHERE p.name < ?5"
                + kVariantMatches,
            workspace, text, page, *bound);
        if (page.full())
            return;
        page.dropContaining();
    }
    // The first products by name whose name, brand or category contains the text, and any
    // sharing the last one's name: only those and the barcode hits are joined to their
    // variants. The name's index names its products; a few distinct brands and categories
    // give their leading products, more are read from their own indexes. ?3 is the pattern
    // the indexed column is tested with.
    const std::string indexed = LikePattern::containing(pair ? doubled(text) : text);
    const std::string namedBy = std::string("SELECT id, name FROM products WHERE store_id = ?1 AND module_code = ?2 AND ")
        + (pair ? "name_pairs" : "name") + " LIKE ?3 ESCAPE '\\'";
    const std::string matching = namedBy
        + " UNION SELECT id, name FROM products WHERE store_id = ?1 AND module_code = ?2 AND brand LIKE ?3 ESCAPE '\\'"
          " UNION SELECT id, name FROM products WHERE store_id = ?1 AND module_code = ?2 AND category LIKE ?3 ESCAPE '\\'";
    const std::string barcodeHits = std::string("SELECT product_id FROM product_variants WHERE store_id = ?1 AND module_code = ?2 AND ")
        + (pair ? "barcode_pairs" : "barcode") + " LIKE ?3 ESCAPE '\\'";
    if (pair && !byValue)
        return addUnindexed(workspace, text, page);
    const std::string candidates = byValue
        ? namedBy + " UNION SELECT id, name FROM products WHERE id IN (" + m_db.dialect().listIntegers("?5") + ")"
        : matching;
    json leading = json::array();
    std::optional<std::string> lastName;
    {
        Statement ranked(m_db, withDialectLike(candidates + " ORDER BY name LIMIT ?4", m_db.dialect()).c_str());
        ranked.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, indexed).bind(4, page.wanted());
        if (byValue)
            ranked.bind(5, json(*byValue).dump());
        long long taken = 0;
        for (; ranked.step(); ++taken) {
            leading.push_back(ranked.integer(0));
            lastName = ranked.text(1);
        }
        if (taken < page.wanted())
            lastName.reset();
    }
    if (lastName)
        addProductsNamed(workspace, *lastName, leading);
    // The page's test binds ?3 to the text's own pattern: a pair's barcode hits come as ids.
    if (pair) {
        Statement rows(m_db, withDialectLike(barcodeHits, m_db.dialect()).c_str());
        rows.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, indexed);
        while (rows.step())
            leading.push_back(rows.integer(0));
    }
    // With a full list of leading products, a variant named after the last of them may be
    // passed by a product beyond the list: the page holds only those named up to it, and is
    // the answer when they fill it. Otherwise every match is joined.
    const std::string joined = std::string(CatalogueRecords::kProductColumns)
        + " WHERE p.store_id = ?1 AND p.module_code = ?2 AND p.id IN ("
        + m_db.dialect().listIntegers("?5") + (pair ? "" : " UNION " + barcodeHits) + ")"
        + (lastName ? " AND p.name <= ?6" : "") + kVariantMatches;
    {
        Statement rows(m_db, withDialectLike(joined, m_db.dialect()).c_str());
        rows.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, LikePattern::containing(text))
            .bind(4, page.wanted()).bind(5, leading.dump());
        if (lastName)
            rows.bind(6, *lastName);
        page.addContaining(rows);
    }
    if (page.full() || !lastName)
        return;
    page.dropContaining();
    if (pair)
        return addUnindexed(workspace, text, page);
    const std::string sql = std::string(CatalogueRecords::kProductColumns)
        + " WHERE p.id IN (SELECT id FROM (" + matching + ") AS hit UNION " + barcodeHits + ")" + kVariantMatches;
    addContainingRows(sql, workspace, text, page);
}

// PostgreSQL: the products holding the text's rarest piece (its three-character
// pieces, or the pair itself) in their name, and apart those holding it in a
// barcode, are read in name order, each tested with the LIKE rule, until as
// many as the page wants have matched; with the leading products of the
// matching brands and categories they name the page's products, and when
// there were that many, its last name. Answers false,
// adding nothing, should the page stay short all the same.
bool ProductSuggestions::addReadInNameOrder(const Workspace& workspace, const std::string& text,
    const std::vector<long long>& byValue, Page& page)
{
    // For names and for barcodes apart, the text's rarest piece drives the read and the next
    // rarest is read beside it in the same order. The rarest are told by the engine's own
    // statistics of the most common pieces: a piece among them is as common as they say, any
    // other is rare.
    std::vector<long long> rarest[2];
    {
        Statement pieces(m_db,
            "SELECT kind, term FROM (SELECT x.kind, x.term, row_number() OVER (PARTITION BY x.kind ORDER BY COALESCE(s.share, 0), x.term) AS r"
            " FROM (SELECT DISTINCT u.kind, hashtextextended(CAST(?1 AS BIGINT) || ':' || CAST(?2 AS TEXT) || ':' || u.tag || ':'"
            " || substr(lower(?3), g, k.n), 0) AS term"
            " FROM (VALUES (0, 'n'), (1, 'b')) AS u(kind, tag) CROSS JOIN (SELECT CASE WHEN length(lower(?3)) >= 3 THEN 3 ELSE 2 END) AS k(n)"
            " CROSS JOIN LATERAL generate_series(1, length(lower(?3)) - k.n + 1) AS g) AS x"
            " LEFT JOIN (SELECT unnest(most_common_vals::text::bigint[]) AS term, unnest(most_common_freqs) AS share"
            " FROM pg_stats WHERE schemaname = current_schema() AND tablename = 'product_suggest_terms' AND attname = 'term') AS s"
            " ON s.term = x.term) AS ranked WHERE r <= 2 ORDER BY kind, r");
        pieces.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, text);
        while (pieces.step())
            rarest[pieces.integer(0)].push_back(pieces.integer(1));
    }
    if (rarest[0].empty() || rarest[1].empty())
        return false;
    const long long wanted = page.wanted();
    std::vector<long long> ids = byValue;
    // The products whose name holds the text are told on the index alone; those whose
    // barcodes hold it, on their variants. Products without variants show nothing: only
    // those with one count towards the page.
    // Every test is a subquery of its own, kept beside the read of the index in its order: the
    // planner turns an EXISTS into a join, and misjudging how few rows pass two pieces that every
    // product holds, it then hashed and sorted all of the piece's rows (500 ms for "89050000").
    const auto holds = [](const std::string& sql) { return "(" + sql + " LIMIT 1) IS NOT NULL"; };
    const std::string hasVariant = holds("SELECT 1 FROM product_variants v WHERE v.product_id = t.product_id");
    const std::string tests[2] = { "t.name LIKE ?1 ESCAPE '\\' AND " + hasVariant,
        holds("SELECT 1 FROM product_variants v WHERE v.product_id = t.product_id AND v.barcode LIKE ?1 ESCAPE '\\'") };
    for (const int kind : { 0, 1 }) {
        Statement read(m_db,
            withDialectLike("SELECT t.product_id FROM product_suggest_terms t WHERE t.term = ?2 AND "
                    + holds("SELECT 1 FROM product_suggest_terms o WHERE o.term = ?3 AND o.name = t.name AND o.product_id = t.product_id")
                    + " AND " + holds("SELECT 1 FROM products p WHERE p.id = t.product_id AND p.store_id = ?5 AND p.module_code = ?6")
                    + " AND " + tests[kind] + " ORDER BY t.name, t.product_id LIMIT ?4",
                m_db.dialect())
                .c_str());
        read.bind(1, LikePattern::containing(text)).bind(2, rarest[kind].front()).bind(3, rarest[kind].back())
            .bind(4, wanted).bind(5, workspace.storeId).bind(6, workspace.moduleCode);
        while (read.step())
            ids.push_back(read.integer(0));
    }
    // The first of them by name, and every product sharing the last one's name when there were as many as wanted.
    json leading = json::array();
    std::optional<std::string> lastName;
    {
        Statement ranked(m_db,
            ("SELECT id, name FROM products WHERE id IN (" + m_db.dialect().listIntegers("?1") + ") ORDER BY name LIMIT ?2").c_str());
        ranked.bind(1, json(ids).dump()).bind(2, wanted);
        long long taken = 0;
        for (; ranked.step(); ++taken) {
            leading.push_back(ranked.integer(0));
            lastName = ranked.text(1);
        }
        if (taken < wanted)
            lastName.reset();
    }
    if (lastName)
        addProductsNamed(workspace, *lastName, leading);
    const std::string joined = std::string(CatalogueRecords::kProductColumns)
        + " WHERE p.store_id = ?1 AND p.module_code = ?2 AND p.id IN (" + m_db.dialect().listIntegers("?5") + ")"
        + (lastName ? " AND p.name <= ?6" : "") + kVariantMatches;
    Statement rows(m_db, withDialectLike(joined, m_db.dialect()).c_str());
    rows.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, LikePattern::containing(text))
        .bind(4, wanted).bind(5, leading.dump());
    if (lastName)
        rows.bind(6, *lastName);
    page.addContaining(rows);
    if (page.full() || !lastName)
        return true;
    page.dropContaining();
    return false;
}

// Adds the workspace's products of that name to the ids.
void ProductSuggestions::addProductsNamed(const Workspace& workspace, const std::string& name, json& ids)
{
    Statement tied(m_db, "SELECT id FROM products WHERE store_id = ?1 AND module_code = ?2 AND name = ?3");
    tied.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, name);
    while (tied.step())
        ids.push_back(tied.integer(0));
}

// The name of the last product a walk in name order may pass; none when the
// workspace has no more products than that.
std::optional<std::string> ProductSuggestions::walkedProductsBound(const Workspace& workspace, long long products)
{
    Statement last(m_db, "SELECT name FROM products WHERE store_id = ?1 AND module_code = ?2 ORDER BY name LIMIT 1 OFFSET ?3");
    last.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, products - 1);
    if (!last.step())
        return std::nullopt;
    return last.text(0);
}
