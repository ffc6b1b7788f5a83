/*
 * Turns fixed tables of goods, names and cities into priced products and numbered customers. The
 * caller passes in one SeedRandom, and each product or customer takes its draws from it in turn,
 * so adding, removing or reordering a draw changes all the data generated after it. Prices pass
 * through shopPrice, and the barcode and GSTIN come from the check-character code in Gstin.
 * Nothing is written to a database here: the results are plain structs for SeedWriter.
 */
#include "seed/RetailCatalogue.h"

#include "app/Text.h"
#include "seed/Gstin.h"

#include <cmath>

namespace RetailCatalogue {

const std::vector<GroceryItem>& groceryItems()
{
    // Built on the first call and shared from then on. Callers index it by position, so moving or
    // inserting an entry changes which goods a seed writes. Each entry needs at least one pack,
    // because ScaleSeed takes a remainder by packs.size().
    static const std::vector<GroceryItem> items = {
        { "Basmati Rice", "Rice & Grains", "KG", "1006", 5, { { "1 kg", 135 }, { "5 kg", 620 } } },
        { "Sona Masoori Rice", "Rice & Grains", "KG", "1006", 5, { { "5 kg", 410 }, { "10 kg", 790 } } },
        { "Toor Dal", "Pulses", "KG", "0713", 5, { { "500 g", 89 }, { "1 kg", 169 } } },
        { "Moong Dal", "Pulses", "KG", "0713", 5, { { "500 g", 79 }, { "1 kg", 149 } } },
        { "Chana Dal", "Pulses", "KG", "0713", 5, { { "1 kg", 109 } } },
        { "Whole Wheat Atta", "Flour", "KG", "1101", 5, { { "5 kg", 249 }, { "10 kg", 469 } } },
        { "Besan", "Flour", "KG", "1106", 5, { { "500 g", 65 }, { "1 kg", 119 } } },
        { "Sugar", "Essentials", "KG", "1701", 5, { { "1 kg", 48 }, { "5 kg", 229 } } },
        { "Iodised Salt", "Essentials", "KG", "2501", 0, { { "1 kg", 28 } } },
        { "Jaggery Block", "Essentials", "KG", "1701", 0, { { "1 kg", 75 } } },
        { "Fresh Toned Milk", "Dairy", "LTR", "0401", 0, { { "500 ml", 27 }, { "1 L", 54 } } },
        { "Farm Eggs", "Dairy", "TRAY", "0407", 0, { { "Tray of 30", 210 } } },
        { "Desi Ghee", "Dairy", "LTR", "0405", 12, { { "500 ml", 329 }, { "1 L", 639 } } },
        { "Paneer", "Dairy", "KG", "0406", 5, { { "200 g", 90 } } },
        { "Sunflower Oil", "Edible Oil", "LTR", "1512", 5, { { "1 L", 145 }, { "5 L", 689 } } },
        { "Kachi Ghani Mustard Oil", "Edible Oil", "LTR", "1514", 5, { { "1 L", 169 } } },
        { "Masala Chai Tea", "Beverages", "PKT", "0902", 5, { { "250 g", 145 }, { "1 kg", 520 } } },
        { "Filter Coffee Powder", "Beverages", "PKT", "0901", 5, { { "200 g", 160 } } },
        { "Turmeric Powder", "Spices", "PKT", "0910", 5, { { "100 g", 32 }, { "500 g", 140 } } },
        { "Red Chilli Powder", "Spices", "PKT", "0904", 5, { { "100 g", 38 }, { "500 g", 170 } } },
        { "Garam Masala", "Spices", "PKT", "0910", 5, { { "50 g", 45 }, { "100 g", 82 } } },
        { "Thick Poha", "Breakfast", "PKT", "1904", 5, { { "500 g", 45 } } },
        { "Cream Biscuits", "Snacks", "PKT", "1905", 18, { { "100 g", 20 }, { "300 g", 55 } } },
        { "Aloo Bhujia", "Snacks", "PKT", "2106", 12, { { "200 g", 55 }, { "400 g", 99 } } },
        { "Instant Masala Noodles", "Snacks", "PKT", "1902", 18, { { "Pack of 4", 56 } } },
        { "Detergent Powder", "Household", "PKT", "3402", 18, { { "1 kg", 99 }, { "4 kg", 379 } } },
        { "Dishwash Bar", "Household", "PCS", "3402", 18, { { "200 g", 20 }, { "Pack of 3", 55 } } },
        { "Floor Cleaner", "Household", "BTL", "3402", 18, { { "1 L", 189 } } },
        { "Neem Bathing Soap", "Personal Care", "PCS", "3401", 18, { { "100 g", 35 }, { "Pack of 4", 129 } } },
        { "Herbal Toothpaste", "Personal Care", "PCS", "3306", 18, { { "100 g", 55 }, { "200 g", 99 } } },
        { "Coconut Hair Oil", "Personal Care", "BTL", "3305", 18, { { "200 ml", 95 }, { "500 ml", 215 } } },
        { "Sandal Agarbatti", "Pooja Needs", "PKT", "3307", 5, { { "100 sticks", 60 } } },
        { "Safety Matches", "Household", "PKT", "3605", 12, { { "Pack of 10", 20 } } },
        { "LED Bulb 9W", "Electricals", "PCS", "8539", 12, { { "1 pc", 99 }, { "Pack of 3", 269 } } },
        { "Steel Lunch Box", "Kitchenware", "PCS", "7323", 12, { { "3 tier", 449 } } },
        { "Long Notebook 200 Pages", "Stationery", "PCS", "4820", 12, { { "1 pc", 55 }, { "Pack of 6", 310 } } },
        { "Ball Pen", "Stationery", "PCS", "9608", 18, { { "Pack of 5", 50 } } },
        { "Wax Candles", "Household", "PKT", "3406", 12, { { "Pack of 6", 60 } } },
    };
    return items;
}

const std::vector<std::string>& groceryBrands()
{
    static const std::vector<std::string> brands = { "Annapurna Foods", "Gokul Dairy", "Sahyadri Farms",
        "Swadeshi Mart", "Lakshmi Brand", "Ganga Products", "Nilgiri Naturals", "Apna Bazaar Select" };
    return brands;
}

double shopPrice(double amount)
{
    // Small amounts go to the nearest half: 44.3 doubles to 88.6, rounds to 89 and comes back as
    // 44.5.
    if (amount < 60)
        return std::round(amount * 2) / 2;
    // Keeps the tens and sets the last digit to 9, so 135 becomes 139 and 60 becomes 69. The
    // result can be up to 9 above the amount but less than 1 below it.
    return std::floor(amount / 10) * 10 + 9;
}

double mrpFor(SeedRandom& random, double rate, int percentWithMarkup)
{
    // Without a markup the MRP equals the selling rate. This path uses one draw and the other uses
    // two, so changing the percentage also shifts the values that follow.
    if (!random.chance(percentWithMarkup))
        return rate;
    // The factor runs from 1.08 to 1.28. A rate of 139 with a draw of 10 gives 139 * 1.18 =
    // 164.02, which becomes 169.
    return shopPrice(rate * (1.08 + static_cast<double>(random.between(0, 20)) / 100));
}

SeedProduct groceryProduct(long long storeId, const std::string& moduleCode, const GroceryItem& item,
    const std::string& brand, size_t packIndex, long long barcodeSerial, SeedRandom& random)
{
    // The index is not checked, so the caller must keep packIndex below item.packs.size().
    const auto& pack = item.packs[packIndex];
    SeedProduct product;
    product.storeId = storeId;
    product.moduleCode = moduleCode;
    product.name = item.name + " " + pack.first;
    product.brand = brand;
    product.category = item.category;
    product.unit = item.unit;
    product.hsn = item.hsn;
    product.gstPercent = item.gstPercent;
    // Varies the listed pack price by a factor from 0.90 to 1.15 so that brands of the same item
    // differ. A listed 135 with a draw of 10 stays 135 and is sold at 139.
    const double rate = shopPrice(pack.second * (0.9 + static_cast<double>(random.between(0, 25)) / 100));
    // The pack label doubles as the variant's size, and colour stays empty. Values in braces are
    // evaluated left to right, so the MRP draws come before the stock draw. Stock is a whole
    // number from 0 to 120, so some products start with none.
    product.variants.push_back({ Ean13::make(barcodeSerial), pack.first, "", mrpFor(random, rate, 40), rate,
        static_cast<double>(random.between(0, 120)) });
    return product;
}

namespace {

// The state code becomes the first two characters of a business customer's GSTIN, so it has to
// belong to the state beside it.
struct City {
    std::string name;
    std::string state;
    std::string stateCode;
};

const std::vector<City>& cities()
{
    static const std::vector<City> list = {
        { "Mumbai", "Maharashtra", "27" }, { "Pune", "Maharashtra", "27" }, { "Bengaluru", "Karnataka", "29" },
        { "Chennai", "Tamil Nadu", "33" }, { "Hyderabad", "Telangana", "36" }, { "Ahmedabad", "Gujarat", "24" },
        { "Jaipur", "Rajasthan", "08" }, { "Lucknow", "Uttar Pradesh", "09" }, { "Kolkata", "West Bengal", "19" },
        { "New Delhi", "Delhi", "07" }, { "Indore", "Madhya Pradesh", "23" }, { "Kochi", "Kerala", "32" },
    };
    return list;
}

// These vectors are filled during static initialisation, unlike the list in cities(), so
// customer() must not be called from another source file's static initialiser.
const std::vector<std::string> kFirstNames = { "Aarav", "Aditi", "Amit", "Ananya", "Arjun", "Deepa", "Divya",
    "Gaurav", "Harish", "Ishita", "Kavita", "Kiran", "Lakshmi", "Manoj", "Meera", "Mohan", "Neha", "Nikhil",
    "Pooja", "Pradeep", "Rahul", "Ramesh", "Ritu", "Rohan", "Sandeep", "Sangeeta", "Sanjay", "Shalini", "Sneha",
    "Sunil", "Suresh", "Swati", "Tanvi", "Usha", "Varun", "Vijay", "Yash", "Zoya", "Farhan", "Gurpreet" };
// Each surname starts with a capital letter. pan() copies that letter into the GSTIN, and the
// check character is worked out for digits and A to Z only.
const std::vector<std::string> kSurnames = { "Agarwal", "Bhat", "Chatterjee", "Desai", "Gupta", "Iyer", "Jain",
    "Joshi", "Kapoor", "Khan", "Kulkarni", "Menon", "Mishra", "Nair", "Patel", "Pillai", "Rao", "Reddy", "Saxena",
    "Sethi", "Shah", "Singh", "Srinivasan", "Verma", "Yadav" };
const std::vector<std::string> kBusinessWords = { "Traders", "Enterprises", "Stores", "Agencies", "Distributors",
    "& Sons", "General Stores", "Retail", "Caterers", "Textiles" };
const std::vector<std::string> kStreets = { "MG Road", "Station Road", "Gandhi Nagar", "Nehru Chowk",
    "Market Yard", "Civil Lines", "Shivaji Nagar", "Rajaji Street", "Park Street", "Ring Road" };

// Builds ten characters: three random letters, the holder type, the surname initial, four digits
// and a random letter, as in ABCFG1234K. With the state code, entity and 'Z' this makes the 14
// that checkCharacter expects.
std::string pan(SeedRandom& random, char holderType, char surnameInitial)
{
    std::string text;
    for (int i = 0; i < 3; ++i)
        text += static_cast<char>('A' + random.between(0, 25));
    text += holderType;
    text += surnameInitial;
    text += random.digits(4);
    text += static_cast<char>('A' + random.between(0, 25));
    return text;
}

}

SeedCustomer customer(long long index, SeedRandom& random)
{
    // Drawn for business customers too, though only the other branch uses it.
    const std::string& first = random.pick(kFirstNames);
    const std::string& surname = random.pick(kSurnames);
    const City& city = random.pick(cities());
    SeedCustomer customer;
    // 987654321 is coprime to 10^9, so distinct indexes give distinct numbers.
    const long long spread = (index * 987654321LL + 12345) % 1000000000LL;
    char phone[16];
    // The first digit cycles through 6 to 9 and the rest is padded to nine digits: index 0 gives
    // 6000012345 and index 1 gives 7987666666. The index must not be negative, and numbers repeat
    // after 10^9 indexes.
    std::snprintf(phone, sizeof phone, "%c%09lld", static_cast<char>('6' + index % 4), spread);
    customer.phone = phone;
    customer.city = city.name;
    customer.state = city.state;
    customer.address = std::to_string(random.between(1, 250)) + ", " + random.pick(kStreets);
    // Depends on the index and not on a draw, so customers 3, 10, 17 and so on are businesses
    // whatever the generator's state.
    if (index % 7 == 3) {
        customer.name = surname + " " + random.pick(kBusinessWords);
        customer.customerType = "business";
        // Uses the state code of the city chosen above, so the GSTIN agrees with the customer's
        // address.
        customer.gstin = Gstin::make(city.stateCode, pan(random, 'F', surname[0]), '1');
        // The index keeps addresses apart when two businesses share a surname.
        customer.email = "accounts." + Text::lowerCased(surname) + std::to_string(index) + "@example.in";
    } else {
        // The type stays at its default "retail" and the GSTIN stays empty.
        customer.name = first + " " + surname;
        // About 35 in 100 get an email; the others keep an empty one.
        if (random.chance(35))
            customer.email = Text::lowerCased(first) + "." + Text::lowerCased(surname) + std::to_string(index)
                + "@example.in";
    }
    return customer;
}

}
