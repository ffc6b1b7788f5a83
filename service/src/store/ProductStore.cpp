#include "store/ProductStore.h"

#include "db/Database.h"
#include "db/LikePattern.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "store/CatalogueRecords.h"
#include "store/UpdateStamps.h"

#include <algorithm>
#include <iterator>
#include <set>

using nlohmann::json;

namespace {

bool barcodeInUse(Database& db, const Workspace& workspace, const std::string& barcode)
{
    Statement query(db, "SELECT 1 FROM product_variants WHERE store_id = ? AND module_code = ? AND barcode = ? LIMIT 1");
    query.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, barcode);
    return query.step();
}

// The organisation's prefix and next sequence number; a number whose barcode
// is already on a product (typed by hand earlier) is passed over.
std::string nextNumberedBarcode(Database& db, const Workspace& workspace)
{
    Statement read(db, "SELECT barcode_prefix, barcode_sequence FROM organisations WHERE id = ?");
    read.bind(1, workspace.orgId);
    if (!read.step())
        throw std::logic_error("barcode numbering asked for an unknown organisation");
    const std::string prefix = read.text(0);
    long long sequence = read.integer(1);
    std::string barcode;
    do
        barcode = prefix + std::to_string(sequence++);
    while (barcodeInUse(db, workspace, barcode));
    Statement advance(db, "UPDATE organisations SET barcode_sequence = ? WHERE id = ?");
    advance.bind(1, sequence).bind(2, workspace.orgId).run();
    return barcode;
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

json ProductStore::suggest(const Workspace& workspace, const std::string& text, int limit)
{
    json records = json::array();
    std::set<long long> scanned;
    auto guard = m_db.lock();
    const std::string exactSql = std::string(CatalogueRecords::kProductColumns)
        + " WHERE v.store_id = ?1 AND v.module_code = ?2 AND v.barcode = ?3 ORDER BY v.id LIMIT ?4";
    Statement exact(m_db, exactSql.c_str());
    exact.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, text).bind(4, limit);
    while (exact.step()) {
        scanned.insert(exact.integer(0));
        records.push_back(CatalogueRecords::product(exact));
    }
    // LIKE decides which variants match: their product's name, brand or
    // category, or their own barcode. A text of three characters or more is
    // first looked up in the trigram indexes, which fold more cases than LIKE
    // and never fewer, so only the products they name are tested; a shorter
    // text walks the workspace's products in name order, matching barcodes
    // once beside that walk.
    const bool indexed = std::distance(text.begin(), text.end())
            - std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; })
        >= 3
        // The index's query language ends a phrase at a NUL; such a text walks the products instead.
        && text.find('\0') == std::string::npos;
    const std::string rowMatches = " AND (p.name LIKE ?3 ESCAPE '\\' OR p.brand LIKE ?3 ESCAPE '\\' OR p.category LIKE ?3 ESCAPE '\\'"
                                   " OR v.barcode LIKE ?3 ESCAPE '\\') ORDER BY p.name, v.id LIMIT ?4";
    const std::string containingSql = std::string(CatalogueRecords::kProductColumns)
        + (indexed ? " WHERE (v.product_id IN (SELECT rowid FROM product_search WHERE product_search MATCH ?5)"
                     " OR v.id IN (SELECT rowid FROM barcode_search WHERE barcode_search MATCH ?5))"
                     " AND p.store_id = ?1 AND p.module_code = ?2"
                   : " WHERE p.store_id = ?1 AND p.module_code = ?2 AND (p.name LIKE ?3 ESCAPE '\\' OR p.brand LIKE ?3 ESCAPE '\\'"
                     " OR p.category LIKE ?3 ESCAPE '\\' OR p.id IN (SELECT product_id FROM product_variants"
                     " WHERE store_id = ?1 AND module_code = ?2 AND barcode LIKE ?3 ESCAPE '\\'))")
        + rowMatches;
    Statement containing(m_db, containingSql.c_str());
    containing.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, LikePattern::containing(text))
        .bind(4, static_cast<long long>(limit + scanned.size()));
    if (indexed)
        containing.bind(5, phrase(text));
    while (records.size() < static_cast<size_t>(limit) && containing.step())
        if (!scanned.count(containing.integer(0)))
            records.push_back(CatalogueRecords::product(containing));
    return records;
}

QuickAddResult ProductStore::quickAdd(const Workspace& workspace, const NewProduct& product)
{
    auto guard = m_db.lock();
    Transaction tx(m_db);
    QuickAddResult result;
    if (!product.barcode.empty() && barcodeInUse(m_db, workspace, product.barcode)) {
        result.barcodeTaken = true;
        result.barcode = product.barcode;
        return result;
    }
    result.barcode = product.barcode.empty() ? nextNumberedBarcode(m_db, workspace) : product.barcode;

    const std::string stamp = m_stamps.next();
    Statement insertProduct(m_db,
        "INSERT INTO products (store_id, module_code, name, brand, category, unit, hsn, gst_percent, module_data,"
        " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insertProduct.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, product.name)
        .bind(4, product.brand).bind(5, product.category).bind(6, product.unit).bind(7, product.hsn)
        .bind(8, product.gstPercent).bind(9, product.moduleData.dump()).bind(10, stamp).bind(11, stamp).run();
    const long long productId = m_db.lastInsertId();
    Statement insertVariant(m_db,
        "INSERT INTO product_variants (product_id, store_id, module_code, barcode, size, color, mrp, sale_price,"
        " stock, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insertVariant.bind(1, productId).bind(2, workspace.storeId).bind(3, workspace.moduleCode).bind(4, result.barcode)
        .bind(5, product.size).bind(6, product.color).bind(7, product.mrp).bind(8, product.salePrice)
        .bind(9, product.openingStock).bind(10, stamp).run();
    const long long variantId = m_db.lastInsertId();

    {
        const std::string readSql = std::string(CatalogueRecords::kProductColumns) + " WHERE v.id = ?";
        Statement read(m_db, readSql.c_str());
        read.bind(1, variantId).step();
        result.product = CatalogueRecords::product(read);
    }
    tx.commit();
    return result;
}
