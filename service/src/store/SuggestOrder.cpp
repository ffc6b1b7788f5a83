/*
 * Rebuilds the place tables and the full-text index that name-ordered suggestions read, on SQLite
 * alone. keep() counts the waiting variants and, past its limit, calls renumber(), which empties
 * all four tables and fills three of them again in one transaction. Neither does anything on
 * another engine.
 */
#include "store/SuggestOrder.h"

#include "db/Database.h"
#include "db/Statement.h"

namespace {

long long unplaced(Database& db)
{
    Statement count(db, "SELECT COUNT(*) FROM suggest_unplaced");
    count.step();
    return count.integer(0);
}

}

namespace SuggestOrder {

void keep(Database& db, long long limit)
{
    if (db.engine() != Engine::Sqlite)
        return;
    auto guard = db.lock();
    // Strictly more: with the default limit, 500 waiting variants stay as they are and 501 bring a
    // renumbering.
    if (unplaced(db) > limit)
        renumber(db);
}

void renumber(Database& db)
{
    if (db.engine() != Engine::Sqlite)
        return;
    db.transaction([&] {
        db.execute("INSERT INTO suggest_search (suggest_search) VALUES ('delete-all')");
        db.execute("DELETE FROM suggest_places");
        db.execute("DELETE FROM suggest_unplaced");
        db.execute("DELETE FROM suggest_workspaces");
        db.execute("INSERT INTO suggest_places (place, variant_id)"
                   " SELECT row_number() OVER (ORDER BY p.store_id, p.module_code, p.name, v.id), v.id"
                   " FROM product_variants v JOIN products p ON p.id = v.product_id");
        // Reads suggest_places, as the index insert below does, so the places have to be filled
        // first.
        db.execute("INSERT INTO suggest_workspaces (store_id, module_code, first_place, last_place)"
                   " SELECT p.store_id, p.module_code, MIN(place.place), MAX(place.place) FROM suggest_places place"
                   " JOIN product_variants v ON v.id = place.variant_id JOIN products p ON p.id = v.product_id"
                   " GROUP BY p.store_id, p.module_code");
        db.execute("INSERT INTO suggest_search (rowid, name, brand, category, barcode)"
                   " SELECT place.place, p.name || char(1), p.brand || char(1), p.category || char(1), v.barcode || char(1)"
                   " FROM suggest_places place JOIN product_variants v ON v.id = place.variant_id"
                   " JOIN products p ON p.id = v.product_id");
    });
}

}
