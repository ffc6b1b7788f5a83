/*
 * Gives one demo store six products sold by the kilogram, along with the scale label layouts they
 * need. It looks up the organisation and then its store, and stops before any change if either is
 * absent. The layouts are set on the whole organisation, while each row of the item table becomes
 * a product of that store with a single variant.
 */
#include "seed/DemoLooseGoods.h"

#include "seed/Gstin.h"
#include "seed/SeedWriter.h"

using nlohmann::json;

namespace DemoLooseGoods {

namespace {

// scaleCode has five digits, to match itemCodeDigits in both layouts.
struct LooseItem {
    const char* scaleCode;
    const char* name;
    const char* category;
    const char* hsn;
    double gstPercent;
    double ratePerKg;
};

// Staples at 0 % or 5 % GST, sweets at 5 %; rates per kg.
const LooseItem kItems[] = {
    { "10001", "Sona Masoori Rice (Loose)", "Rice", "1006", 0, 62 },
    { "10002", "Toor Dal (Loose)", "Pulses", "0713", 0, 148 },
    { "10003", "Sugar (Loose)", "Sugar", "1701", 5, 44 },
    { "10004", "Onion", "Vegetables", "0703", 0, 38 },
    { "10005", "Tomato", "Vegetables", "0702", 0, 32.5 },
    { "10006", "Kaju Katli", "Sweets", "1704", 5, 960 },
};

}

void write(SeedWriter& writer)
{
    const auto org = writer.organisationNamed("Mehta Retail Group");
    const auto supermart = org ? writer.storeNamed(*org, "Apna Bazaar Supermart") : std::nullopt;
    if (!supermart)
        return;
    // "21" labels carry the weight in grams, "22" labels the price in paise.
    writer.setScaleLayouts(*org,
        json::array({ { { "prefix", "21" }, { "itemCodeDigits", 5 }, { "valueKind", "weight" }, { "decimals", 3 } },
            { { "prefix", "22" }, { "itemCodeDigits", 5 }, { "valueKind", "price" }, { "decimals", 2 } } }));
    // Consecutive serials give each item its own barcode: 700000 becomes 8900007000008, and the
    // last item takes 700005.
    long long serial = 700000;
    for (const LooseItem& item : kItems) {
        SeedProduct product;
        product.storeId = *supermart;
        product.moduleCode = "POS_ALL_IN_ONE";
        product.name = item.name;
        product.category = item.category;
        product.unit = "kg";
        product.hsn = item.hsn;
        product.gstPercent = item.gstPercent;
        product.scaleCode = item.scaleCode;
        // The rate serves as both MRP and sale price, with 500 in stock.
        product.variants.push_back({ Ean13::make(serial++), "", "", item.ratePerKg, item.ratePerKg, 500 });
        writer.addProduct(product);
    }
}

}
