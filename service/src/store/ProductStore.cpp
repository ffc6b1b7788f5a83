/*
 * Adds a product with its first variant to a workspace, and finds products by scale code or by
 * suggestion text. An add runs as one transaction: it refuses a barcode or scale code already in
 * use, numbers a missing barcode from the organisation's row, then inserts the product before the
 * variant that refers to it. The helpers that check and number rely on the lock quickAdd takes
 * first. Suggestions are handed on to ProductSuggestions.
 */
#include "store/ProductStore.h"

#include "db/Database.h"
#include "db/Statement.h"
#include "store/CatalogueRecords.h"
#include "store/SuggestOrder.h"
#include "store/UpdateStamps.h"

using nlohmann::json;

namespace {

// Barcodes sit on variants and are compared within one store and module, so the same barcode may
// exist in another workspace.
bool barcodeInUse(Database& db, const Workspace& workspace, const std::string& barcode)
{
    Statement query(db, "SELECT 1 FROM product_variants WHERE store_id = ? AND module_code = ? AND barcode = ? LIMIT 1");
    query.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, barcode);
    return query.step();
}

bool scaleCodeInUse(Database& db, const Workspace& workspace, const std::string& scaleCode)
{
    // Products without a scale code hold an empty string; excluding it keeps them from clashing
    // with each other.
    Statement query(db, "SELECT 1 FROM products WHERE store_id = ? AND module_code = ? AND scale_code = ? AND scale_code <> '' LIMIT 1");
    query.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, scaleCode);
    return query.step();
}

// The organisation's prefix and next sequence number; a number whose barcode
// is already on a product (typed by hand earlier) is passed over.
std::string nextNumberedBarcode(Database& db, const Workspace& workspace)
{
    Statement read(db, "SELECT barcode_prefix, barcode_sequence FROM organisations WHERE id = ?");
    read.bind(1, workspace.orgId);
    // A missing organisation row ends the add here, before anything has been inserted.
    if (!read.step())
        throw std::logic_error("barcode numbering asked for an unknown organisation");
    const std::string prefix = read.text(0);
    // With prefix "AB" and sequence 7, where AB7 is in use and AB8 is free, the loop returns AB8
    // and leaves 9 to be stored.
    long long sequence = read.integer(1);
    std::string barcode;
    do
        barcode = prefix + std::to_string(sequence++);
    while (barcodeInUse(db, workspace, barcode));
    Statement advance(db, "UPDATE organisations SET barcode_sequence = ? WHERE id = ?");
    advance.bind(1, sequence).bind(2, workspace.orgId).run();
    return barcode;
}

}

json ProductStore::suggest(const Workspace& workspace, const std::string& text, int limit)
{
    return m_suggestions.find(workspace, text, limit);
}

json ProductStore::withScaleCode(const Workspace& workspace, const std::string& scaleCode)
{
    auto guard = m_db.lock();
    // Gives one record per variant, oldest id first. An empty scale code matches nothing and
    // yields an empty array.
    const std::string sql = std::string(CatalogueRecords::kProductColumns)
        + " WHERE p.store_id = ? AND p.module_code = ? AND p.scale_code = ? AND p.scale_code <> '' ORDER BY v.id";
    Statement query(m_db, sql.c_str());
    query.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, scaleCode);
    json products = json::array();
    while (query.step())
        products.push_back(CatalogueRecords::product(query));
    return products;
}

QuickAddResult ProductStore::quickAdd(const Workspace& workspace, const NewProduct& product)
{
    // The lock is keyed by organisation rather than store because the barcode sequence is shared
    // by all stores of the organisation. Both refusals return before any write.
    QuickAddResult added = m_db.transaction([&]() -> QuickAddResult {
        // Barcodes and barcode numbering are checked, then written.
        m_db.lockUntilCommit("organisation catalogue", workspace.orgId);
        QuickAddResult result;
        if (!product.barcode.empty() && barcodeInUse(m_db, workspace, product.barcode)) {
            result.barcodeTaken = true;
            result.barcode = product.barcode;
            return result;
        }
        // Tested before numbering, so a refused product does not use up a sequence number.
        if (!product.scaleCode.empty() && scaleCodeInUse(m_db, workspace, product.scaleCode)) {
            result.scaleCodeTaken = true;
            return result;
        }
        result.barcode = product.barcode.empty() ? nextNumberedBarcode(m_db, workspace) : product.barcode;

        m_db.shareUntilCommit(Database::kCatalogueChanges, workspace.orgId);
        // One stamp serves the product's created_at and updated_at and the variant's updated_at,
        // so the two rows agree.
        const std::string stamp = m_stamps.next();
        Statement insertProduct(m_db,
            "INSERT INTO products (store_id, module_code, name, brand, category, unit, hsn, gst_percent, module_data,"
            " created_at, updated_at, scale_code) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insertProduct.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, product.name)
            .bind(4, product.brand).bind(5, product.category).bind(6, product.unit).bind(7, product.hsn)
            .bind(8, product.gstPercent).bind(9, product.moduleData.dump()).bind(10, stamp).bind(11, stamp)
            .bind(12, product.scaleCode).run();
        // Taken before the variant is inserted, which needs it as its product_id.
        const long long productId = m_db.lastInsertId();
        Statement insertVariant(m_db,
            "INSERT INTO product_variants (product_id, store_id, module_code, barcode, size, color, mrp, sale_price,"
            " stock, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insertVariant.bind(1, productId).bind(2, workspace.storeId).bind(3, workspace.moduleCode).bind(4, result.barcode)
            .bind(5, product.size).bind(6, product.color).bind(7, product.mrp).bind(8, product.salePrice)
            .bind(9, product.openingStock).bind(10, stamp).run();
        const long long variantId = m_db.lastInsertId();

        {
            // Reads the new variant back with the same columns and conversion as withScaleCode, so
            // callers get records of the same shape from both.
            const std::string readSql = std::string(CatalogueRecords::kProductColumns) + " WHERE v.id = ?";
            Statement read(m_db, readSql.c_str());
            read.bind(1, variantId).step();
            result.product = CatalogueRecords::product(read);
        }
        return result;
    });
    // The new variant waits without a place in name order; after many, they are all given one.
    SuggestOrder::keep(m_db);
    return added;
}
