/*
 * Fills one store in bulk through the given SeedWriter, leaving the commit to the caller. The
 * organisation and store come first because their ids go into the rows that follow. One generator
 * runs through the products and then the customers, so a change to the product draws changes the
 * customers as well.
 */
#include "seed/ScaleSeed.h"

#include "auth/PasswordHasher.h"
#include "seed/RetailCatalogue.h"
#include "seed/SeedRandom.h"
#include "seed/SeedWriter.h"

namespace ScaleSeed {

void write(SeedWriter& writer, const PasswordHasher& hasher, const std::string& password)
{
    SeedRandom random(777);
    const long long org = writer.addOrganisation("Scale Bench Retail");
    const long long store = writer.addStore(org, "Scale Bench Hypermarket", "SCL-", 1, 1);
    writer.addModule(store, kModuleCode, 1);
    writer.addUser(org, kEmail, hasher.hash(password), "org_admin", "Bench", "Bench Operator");

    const auto& items = RetailCatalogue::groceryItems();
    const auto& brands = RetailCatalogue::groceryBrands();
    for (long long i = 0; i < kProducts; ++i) {
        const auto& item = items[static_cast<size_t>(i) % items.size()];
        // The brand moves on after a full pass over the items: with 38 items, i = 0 to 37 take the
        // first brand and i = 38 starts the second.
        const auto& brand = brands[static_cast<size_t>(i / static_cast<long long>(items.size())) % brands.size()];
        // Serials 500000000 to 500099999 stay below the 10^9 wrap in Ean13::make, so no barcode
        // repeats.
        SeedProduct product = RetailCatalogue::groceryProduct(
            store, kModuleCode, item, brand, static_cast<size_t>(i) % item.packs.size(), 500000000 + i, random);
        // Distinct names, as a hypermarket's catalogue has.
        product.name += " #" + std::to_string(i + 1);
        writer.addProduct(product);
    }
    for (long long i = 0; i < kCustomers; ++i)
        writer.addCustomer(org, RetailCatalogue::customer(i, random));
}

}
