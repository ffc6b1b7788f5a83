#pragma once
// Made-up but plausible Indian retail data shared by the demo and scale
// seeds: grocery and household goods, and customers.
#include "seed/SeedRandom.h"
#include "seed/SeedWriter.h"

#include <string>

namespace RetailCatalogue {

struct GroceryItem {
    std::string name;
    std::string category;
    std::string unit;
    std::string hsn;
    double gstPercent;
    std::vector<std::pair<std::string, double>> packs; // pack label, price of that pack
};

const std::vector<GroceryItem>& groceryItems();
const std::vector<std::string>& groceryBrands();

// Rounds to a shop price ending in 9 (or .50 for small amounts).
double shopPrice(double amount);
// Some products carry an MRP above the selling rate.
double mrpFor(SeedRandom& random, double rate, int percentWithMarkup);

// One product of a grocery item, brand and pack, with one variant.
SeedProduct groceryProduct(long long storeId, const std::string& moduleCode, const GroceryItem& item,
    const std::string& brand, size_t packIndex, long long barcodeSerial, SeedRandom& random);

// The customer numbered `index`: a 10-digit mobile number unique per index,
// about one in seven a business with a GSTIN.
SeedCustomer customer(long long index, SeedRandom& random);

}
