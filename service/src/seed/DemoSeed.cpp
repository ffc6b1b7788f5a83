/*
 * Builds the demo data in one pass: two organisations with their stores, modules and users, then
 * the catalogues, then the customers. Ids returned by the writer link the rows, so a parent is
 * created before anything that belongs to it. The catalogue functions share one random generator
 * and one barcode serial, both passed by reference, so what one function uses up moves the
 * starting point of the next. They turn item tables into products and hand each product to the
 * writer once it is complete. The billing seed later finds the organisations and stores by name.
 */
#include "seed/DemoSeed.h"

#include "auth/PasswordHasher.h"
#include "seed/Gstin.h"
#include "seed/RetailCatalogue.h"
#include "seed/SeedRandom.h"
#include "seed/SeedWriter.h"

#include <set>

namespace DemoSeed {

namespace {

using RetailCatalogue::mrpFor;
using RetailCatalogue::shopPrice;

// A row of the garment or footwear table. Each name is combined with a choice of brands, and the
// row's sizes become variants of every product made from it.
struct Line {
    std::string category;
    std::string hsn;
    std::vector<std::string> names;
    std::vector<std::string> sizes;
    // Bounds for the price draw in whole rupees. They are cast to long long, so a fraction would
    // be cut off: 499.50 would draw from 499.
    double lowPrice;
    double highPrice;
    // Stored under "fabric" for garments and under "material" for footwear.
    std::string fabric;
};

// Sets the fields that garments, footwear, medicines and electronics have in common. The caller
// still has to add the tax rate, module data and variants before the product goes to the writer.
SeedProduct productOf(long long storeId, const char* moduleCode, const std::string& name, const std::string& brand,
    const std::string& category, const std::string& unit, const std::string& hsn)
{
    SeedProduct product;
    product.storeId = storeId;
    product.moduleCode = moduleCode;
    product.name = name;
    product.brand = brand;
    product.category = category;
    product.unit = unit;
    product.hsn = hsn;
    return product;
}

// Garments: GST 5 % up to Rs 1000 a piece, 12 % above.
void writeGarments(SeedWriter& writer, long long storeId, SeedRandom& random, long long& serial)
{
    const std::vector<Line> lines = {
        { "Kurta", "6211", { "Cotton Printed Kurta", "Chikankari Kurta", "Rayon Straight Kurta", "Khadi Kurta", "Anarkali Kurta" },
            { "S", "M", "L", "XL", "XXL" }, 499, 1899, "Cotton" },
        { "Saree", "5007", { "Banarasi Silk Saree", "Kanjeevaram Silk Saree", "Paithani Saree" }, { "Free Size" }, 2499, 8999, "Silk" },
        { "Saree", "5208", { "Cotton Handloom Saree", "Chanderi Cotton Saree", "Tant Saree" }, { "Free Size" }, 699, 1999, "Cotton" },
        { "Shirt", "6205", { "Formal Cotton Shirt", "Linen Casual Shirt", "Checked Shirt", "Denim Shirt" },
            { "38", "40", "42", "44" }, 599, 1599, "Cotton" },
        { "T-Shirt", "6109", { "Round Neck T-Shirt", "Polo T-Shirt", "Graphic Print T-Shirt" }, { "S", "M", "L", "XL" }, 249, 799, "Cotton" },
        { "Jeans", "6203", { "Slim Fit Jeans", "Regular Fit Jeans", "Stretch Denim Jeans" }, { "30", "32", "34", "36" }, 899, 1999, "Denim" },
        { "Trousers", "6203", { "Formal Trousers", "Cotton Chinos", "Kurta Pyjama Bottom" }, { "30", "32", "34", "36" }, 499, 1499, "Poly Cotton" },
        { "Salwar Suit", "6204", { "Unstitched Salwar Suit", "Patiala Suit Set", "Palazzo Suit Set" }, { "M", "L", "XL" }, 899, 2999, "Georgette" },
        { "Kids Wear", "6209", { "Kids Frock", "Boys Kurta Pyjama Set", "Kids Lehenga Choli" }, { "2-3Y", "4-5Y", "6-7Y", "8-9Y" }, 349, 1299, "Cotton" },
        { "Dupatta", "6214", { "Phulkari Dupatta", "Bandhani Dupatta" }, { "Free Size" }, 299, 999, "Chiffon" },
    };
    const std::vector<std::string> brands = { "Kalpana Textiles", "Shree Ganesh Garments", "Desi Threads",
        "Mysore Silk House", "Jaipur Prints", "Chennai Cottons", "Bombay Denim Co", "Lucknowi Kala" };
    const std::vector<std::string> colours = { "Red", "Maroon", "Navy Blue", "Mustard", "Bottle Green", "White",
        "Black", "Peach", "Sky Blue", "Beige", "Pink", "Grey" };
    // Counts on across all rows, so each product gets its own design number even where two rows
    // share a category, as the two saree rows do.
    int design = 1001;
    for (const Line& line : lines) {
        for (const std::string& name : line.names) {
            // Moves on by one or two brands, so the first brand is always used and two neighbours
            // are never both left out. With eight brands, a name gets between four and eight
            // products.
            for (size_t b = 0; b < brands.size(); b += 1 + static_cast<size_t>(random.between(0, 1))) {
                SeedProduct product = productOf(storeId, "POS_GARMENT", name, brands[b], line.category, "PCS", line.hsn);
                const double rate = shopPrice(static_cast<double>(random.between(
                    static_cast<long long>(line.lowPrice), static_cast<long long>(line.highPrice))));
                // The slab follows the price that shopPrice returns, not the raw draw, because
                // that is the price charged. A rate of exactly 1000 still gets 5 %.
                product.gstPercent = rate <= 1000 ? 5 : 12;
                // The prefix is the first two characters of the category, so the first kurta
                // becomes "Ku-1001". For "T-Shirt" the prefix is "T-", which leaves two dashes
                // before the number.
                product.moduleData = { { "designNo", line.category.substr(0, 2) + "-" + std::to_string(design++) },
                    { "fabric", line.fabric } };
                // Worked out once per product, so its variants share one MRP and one rate and
                // differ only in barcode, size, colour and stock.
                const double mrp = mrpFor(random, rate, 40);
                std::set<std::string> chosen;
                // The set drops repeats, so the loop draws until three distinct colours are in:
                // Red, Red, Pink, Beige takes four draws. The list must hold at least three
                // different colours, or the loop would never end.
                while (chosen.size() < 3)
                    chosen.insert(random.pick(colours));
                // The set yields its colours in alphabetical order, not in the order drawn. A
                // kurta gets 3 colours x 5 sizes = 15 variants and so uses up 15 serials.
                for (const std::string& colour : chosen)
                    for (const std::string& size : line.sizes)
                        product.variants.push_back({ Ean13::make(serial++), size, colour, mrp, rate,
                            static_cast<double>(random.between(0, 25)) });
                writer.addProduct(product);
            }
        }
    }
}

// Footwear: 12 % up to Rs 1000 a pair, 18 % above.
void writeFootwear(SeedWriter& writer, long long storeId, SeedRandom& random, long long& serial)
{
    // Sizes are text because children's sizes such as "10C" are not numbers.
    const std::vector<Line> lines = {
        { "Sandals", "6403", { "Leather Sandals", "Comfort Sandals" }, { "6", "7", "8", "9", "10" }, 499, 1499, "Leather" },
        { "Chappals", "6402", { "Kolhapuri Chappal", "Rubber Chappal", "Daily Wear Slippers" }, { "6", "7", "8", "9", "10" }, 149, 899, "Rubber" },
        { "Formal Shoes", "6403", { "Oxford Formal Shoes", "Derby Formal Shoes" }, { "6", "7", "8", "9", "10" }, 1299, 3499, "Leather" },
        { "Sports Shoes", "6404", { "Running Shoes", "Walking Shoes", "Training Shoes" }, { "6", "7", "8", "9", "10" }, 899, 2999, "Mesh" },
        { "Ethnic", "6403", { "Punjabi Jutti", "Embroidered Mojari" }, { "6", "7", "8", "9" }, 599, 1799, "Leather" },
        { "Kids", "6402", { "School Shoes", "Kids Velcro Sandals" }, { "10C", "11C", "12C", "13C", "1" }, 299, 899, "PU" },
    };
    const std::vector<std::string> brands = { "Agra Leather Works", "Kolhapur Crafts", "Stride Footwear",
        "Metro Walk", "Paduka House", "Raahi Shoes" };
    const std::vector<std::string> colours = { "Black", "Tan", "Brown", "White", "Navy", "Grey" };
    for (const Line& line : lines) {
        for (const std::string& name : line.names) {
            for (const std::string& brand : brands) {
                // Decided before the product is built, so a skipped pairing uses up no barcode
                // serial and makes none of the draws below.
                if (random.chance(30))
                    continue;
                SeedProduct product = productOf(storeId, "POS_FOOTWEAR", name, brand, line.category, "PAIR", line.hsn);
                const double rate = shopPrice(static_cast<double>(random.between(
                    static_cast<long long>(line.lowPrice), static_cast<long long>(line.highPrice))));
                // The limit is the same as for garments but the slabs are higher: 1000 gives 12,
                // anything above it gives 18.
                product.gstPercent = rate <= 1000 ? 12 : 18;
                product.moduleData = { { "material", line.fabric }, { "sizeSystem", "UK" },
                    { "articleNo", "FW-" + random.digits(4) } };
                const double mrp = mrpFor(random, rate, 40);
                // One colour per product here, against three for garments, so there are as many
                // variants as sizes: five for a sandal, four for a Punjabi jutti.
                const std::string colour = random.pick(colours);
                for (const std::string& size : line.sizes)
                    product.variants.push_back({ Ean13::make(serial++), size, colour, mrp, rate,
                        static_cast<double>(random.between(0, 12)) });
                writer.addProduct(product);
            }
        }
    }
}

// A row of the medicine table. Its tax rate comes with the row and does not depend on the price,
// unlike garments and footwear.
struct Medicine {
    std::string name;
    std::string genericName;
    std::string composition;
    std::string category;
    std::string hsn;
    double gstPercent;
    // Pack label and base price. Only the first entry is read, so a row needs at least one, and a
    // second one would have no effect.
    std::vector<std::pair<std::string, double>> packs;
    std::string schedule;
};

void writePharma(SeedWriter& writer, long long storeId, SeedRandom& random, long long& serial)
{
    const std::vector<Medicine> medicines = {
        { "Paracetamol 500mg Tablet", "Paracetamol", "Paracetamol 500 mg", "Analgesic", "3004", 12, { { "Strip of 15", 30 } }, "" },
        { "Paracetamol 650mg Tablet", "Paracetamol", "Paracetamol 650 mg", "Analgesic", "3004", 12, { { "Strip of 15", 34 } }, "" },
        { "Ibuprofen 400mg Tablet", "Ibuprofen", "Ibuprofen 400 mg", "Analgesic", "3004", 12, { { "Strip of 10", 22 } }, "" },
        { "Azithromycin 500mg Tablet", "Azithromycin", "Azithromycin 500 mg", "Antibiotic", "3004", 12, { { "Strip of 3", 119 } }, "H" },
        { "Amoxicillin 500mg Capsule", "Amoxicillin", "Amoxicillin 500 mg", "Antibiotic", "3004", 12, { { "Strip of 10", 89 } }, "H" },
        { "Cetirizine 10mg Tablet", "Cetirizine", "Cetirizine Hydrochloride 10 mg", "Antiallergic", "3004", 12, { { "Strip of 10", 18 } }, "" },
        { "Levocetirizine 5mg Tablet", "Levocetirizine", "Levocetirizine 5 mg", "Antiallergic", "3004", 12, { { "Strip of 10", 45 } }, "" },
        { "Montelukast 10mg Tablet", "Montelukast", "Montelukast Sodium 10 mg", "Respiratory", "3004", 12, { { "Strip of 10", 160 } }, "H" },
        { "Pantoprazole 40mg Tablet", "Pantoprazole", "Pantoprazole 40 mg", "Gastro", "3004", 12, { { "Strip of 15", 110 } }, "H" },
        { "Omeprazole 20mg Capsule", "Omeprazole", "Omeprazole 20 mg", "Gastro", "3004", 12, { { "Strip of 15", 60 } }, "H" },
        { "Domperidone 10mg Tablet", "Domperidone", "Domperidone 10 mg", "Gastro", "3004", 12, { { "Strip of 10", 35 } }, "H" },
        { "Ondansetron 4mg Tablet", "Ondansetron", "Ondansetron 4 mg", "Gastro", "3004", 12, { { "Strip of 10", 55 } }, "H" },
        { "Metformin 500mg Tablet", "Metformin", "Metformin Hydrochloride 500 mg", "Diabetes", "3004", 12, { { "Strip of 20", 42 } }, "H" },
        { "Glimepiride 1mg Tablet", "Glimepiride", "Glimepiride 1 mg", "Diabetes", "3004", 12, { { "Strip of 10", 65 } }, "H" },
        { "Amlodipine 5mg Tablet", "Amlodipine", "Amlodipine Besylate 5 mg", "Cardiac", "3004", 12, { { "Strip of 15", 38 } }, "H" },
        { "Telmisartan 40mg Tablet", "Telmisartan", "Telmisartan 40 mg", "Cardiac", "3004", 12, { { "Strip of 15", 95 } }, "H" },
        { "Atorvastatin 10mg Tablet", "Atorvastatin", "Atorvastatin 10 mg", "Cardiac", "3004", 12, { { "Strip of 15", 105 } }, "H" },
        { "Calcium + Vitamin D3 Tablet", "Calcium Carbonate", "Calcium Carbonate 500 mg + Vitamin D3 250 IU", "Supplement", "3004", 12, { { "Strip of 15", 120 } }, "" },
        { "Cough Syrup", "Dextromethorphan", "Dextromethorphan 10 mg + Chlorpheniramine 2 mg per 5 ml", "Respiratory", "3004", 12, { { "Bottle 100 ml", 115 } }, "" },
        { "Oral Rehydration Salts", "ORS", "Sodium Chloride, Potassium Chloride, Sodium Citrate, Dextrose", "Rehydration", "3004", 5, { { "Sachet 21 g", 22 } }, "" },
        { "Diclofenac Gel", "Diclofenac", "Diclofenac Diethylamine 1.16 % w/w", "Topical", "3004", 12, { { "Tube 30 g", 85 } }, "" },
        { "Clotrimazole Cream", "Clotrimazole", "Clotrimazole 1 % w/w", "Topical", "3004", 12, { { "Tube 15 g", 70 } }, "" },
        { "Povidone Iodine Ointment", "Povidone Iodine", "Povidone Iodine 5 % w/w", "Topical", "3004", 12, { { "Tube 15 g", 95 } }, "" },
        { "Vitamin C Chewable Tablet", "Ascorbic Acid", "Ascorbic Acid 500 mg", "Supplement", "2106", 18, { { "Strip of 15", 45 } }, "" },
        { "Multivitamin Capsule", "Multivitamin", "Multivitamins with Zinc", "Supplement", "2106", 18, { { "Strip of 15", 150 } }, "" },
        { "Antiseptic Liquid", "Chloroxylenol", "Chloroxylenol 4.8 % w/v", "Hygiene", "3808", 18, { { "Bottle 500 ml", 199 } }, "" },
        { "Hand Sanitizer", "Ethyl Alcohol", "Ethyl Alcohol 70 % v/v", "Hygiene", "3808", 18, { { "Bottle 500 ml", 150 } }, "" },
        { "Surgical Face Mask", "", "3 ply non-woven", "Surgical", "6307", 5, { { "Pack of 10", 50 } }, "" },
        { "Cotton Crepe Bandage", "", "Cotton crepe 10 cm x 4 m", "Surgical", "3005", 12, { { "1 roll", 120 } }, "" },
        { "Insulin Syringe", "", "1 ml, 30G needle", "Surgical", "9018", 12, { { "Pack of 10", 90 } }, "" },
        { "Digital Thermometer", "", "", "Devices", "9025", 18, { { "1 pc", 199 } }, "" },
    };
    const std::vector<std::string> makers = { "Sanjivani Labs", "Arogya Remedies", "Dhanvantari Pharma",
        "Medicure Generics", "Nirmal Healthcare", "Vedant Life Sciences", "Sushrut Biotech", "Charak Formulations",
        "Jeevan Rakshak Pharma", "Aushadh Labs", "Swasthya Generics", "Prana Therapeutics" };
    const std::vector<std::string> months = { "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12" };
    for (const Medicine& medicine : medicines) {
        for (const std::string& maker : makers) {
            if (random.chance(15))
                continue;
            // rfind with position 0 tests only the start of the label: "Strip of 15" gives STRIP,
            // while "Bottle 100 ml" and "Tube 30 g" give PCS.
            const std::string unit = medicine.packs[0].first.rfind("Strip", 0) == 0 ? "STRIP" : "PCS";
            SeedProduct product
                = productOf(storeId, "POS_PHARMA", medicine.name, maker, medicine.category, unit, medicine.hsn);
            product.gstPercent = medicine.gstPercent;
            // B, two digits, a letter counted from A, then the random digits: 24, 2 and "517" give
            // "B24C517". The cast matters, since without it the letter would be a number and not a
            // character.
            const std::string batch = "B" + std::to_string(random.between(24, 25))
                + static_cast<char>('A' + random.between(0, 11)) + random.digits(3);
            // Year and two-digit month, the form named in the pharma setup's label for this field:
            // 27 and "03" give "2027-03".
            const std::string expiry = "20" + std::to_string(random.between(26, 28)) + "-" + random.pick(months);
            // The maker is stored twice, as the product's brand and as "manufacturer" here, so a
            // change to one needs the other.
            product.moduleData = { { "batchNo", batch }, { "expiryDate", expiry },
                { "genericName", medicine.genericName }, { "composition", medicine.composition },
                { "manufacturer", maker }, { "schedule", medicine.schedule } };
            // Varies the base price between 85 % and 115 %: a base of 30 lands between 25.50 and
            // 34.50 before shopPrice. Without the cast, the division by 100 would be done in
            // integers and give 0 for each draw.
            const double rate = shopPrice(medicine.packs[0].second * (0.85 + static_cast<double>(random.between(0, 30)) / 100));
            // One variant per product: the pack label goes in as the size and the colour stays
            // empty. Values in braces are evaluated left to right, so mrpFor is called before the
            // stock is drawn.
            product.variants.push_back({ Ean13::make(serial++), medicine.packs[0].first, "", mrpFor(random, rate, 60),
                rate, static_cast<double>(random.between(0, 200)) });
            writer.addProduct(product);
        }
    }
}

void writeGroceries(SeedWriter& writer, long long storeId, SeedRandom& random, long long& serial)
{
    // Each pack size becomes a product of its own, not a variant. serial++ is reached only for
    // packs that pass the draw, so skipped ones leave no gap in the serials.
    for (const auto& item : RetailCatalogue::groceryItems())
        for (const std::string& brand : RetailCatalogue::groceryBrands())
            for (size_t pack = 0; pack < item.packs.size(); ++pack)
                if (!random.chance(20))
                    writer.addProduct(RetailCatalogue::groceryProduct(
                        storeId, "POS_ALL_IN_ONE", item, brand, pack, serial++, random));
}

// Electronics carry 18 % GST and a warranty.
void writeElectronics(SeedWriter& writer, long long storeId, SeedRandom& random, long long& serial)
{
    // price is the base that is varied for each brand; warrantyMonths is copied unchanged into the
    // module data.
    struct Appliance {
        std::string name;
        std::string category;
        std::string hsn;
        double price;
        int warrantyMonths;
    };
    const std::vector<Appliance> appliances = {
        { "LED TV 32 inch HD Ready", "Television", "8528", 12999, 12 },
        { "Smart LED TV 43 inch Full HD", "Television", "8528", 23999, 12 },
        { "Mixer Grinder 750W", "Kitchen Appliances", "8509", 3299, 24 },
        { "Induction Cooktop 2000W", "Kitchen Appliances", "8516", 2199, 12 },
        { "Ceiling Fan 1200mm", "Fans", "8414", 1899, 24 },
        { "Table Fan 400mm", "Fans", "8414", 1499, 12 },
        { "Power Bank 10000mAh", "Mobile Accessories", "8507", 999, 6 },
        { "Bluetooth Earbuds", "Audio", "8518", 1499, 6 },
        { "Electric Iron 1000W", "Home Appliances", "8516", 799, 12 },
        { "USB-C Fast Charger 25W", "Mobile Accessories", "8504", 699, 6 },
        { "Extension Board 4 Socket", "Electricals", "8536", 449, 6 },
        { "Wi-Fi Router Dual Band", "Networking", "8517", 1999, 12 },
        { "Smartphone 6GB 128GB", "Mobiles", "8517", 14999, 12 },
        { "Feature Phone Dual SIM", "Mobiles", "8517", 1299, 12 },
        { "Instant Water Heater 3L", "Home Appliances", "8516", 3499, 24 },
        { "Hair Dryer 1200W", "Personal Care", "8516", 999, 12 },
        { "Beard Trimmer", "Personal Care", "8510", 1199, 12 },
        { "Emergency LED Lamp", "Electricals", "8513", 599, 6 },
    };
    const std::vector<std::string> brands = { "Surya Electricals", "Vega Home", "Prakash Electronics",
        "Nova Digital", "Bharat Power", "Kiran Appliances" };
    for (const Appliance& appliance : appliances) {
        for (const std::string& brand : brands) {
            if (random.chance(25))
                continue;
            SeedProduct product = productOf(
                storeId, "POS_ELECTRONICS", appliance.name, brand, appliance.category, "PCS", appliance.hsn);
            product.gstPercent = 18;
            // serialTracking goes by the base price, not by the drawn rate, so it is the same for
            // every brand of an appliance: true for 12999, false for 3499.
            product.moduleData = { { "modelNo", brand.substr(0, 2) + "-" + random.digits(4) },
                { "warrantyMonths", appliance.warrantyMonths }, { "serialTracking", appliance.price > 5000 } };
            // Varies the base price by up to 10 % either way: 999 lands between 899.10 and 1098.90
            // before shopPrice.
            const double rate = shopPrice(appliance.price * (0.9 + static_cast<double>(random.between(0, 20)) / 100));
            // Appliances have neither size nor colour, so a single variant holds the price and
            // stock.
            product.variants.push_back({ Ean13::make(serial++), "", "", mrpFor(random, rate, 50), rate,
                static_cast<double>(random.between(0, 15)) });
            writer.addProduct(product);
        }
    }
}

}

// Nothing here looks for rows that already exist: each call asks the writer to add the whole set.
void write(SeedWriter& writer, const PasswordHasher& hasher, const std::string& password)
{
    // A fixed start value, so the draws do not depend on the time of the run. What each product
    // gets depends on the order of calls: an added draw or a moved catalogue function changes the
    // data that follows.
    SeedRandom random(20240601);
    // One counter serves the stores of both organisations, so no two variants built here are given
    // the same serial.
    long long serial = 100000;
    // Hashed once, so all four users below receive the same hash and sign in with the same
    // password.
    const std::string passwordHash = hasher.hash(password);

    // The billing seed looks up this name and the names of the three stocked stores below. A
    // rename made only here would make it skip their settings or drafts.
    const long long org = writer.addOrganisation("Mehta Retail Group");
    // Invoice numbers start at 1001, which leaves 998 and 999 free for the drafts parked by the
    // billing seed.
    const long long fashion = writer.addStore(org, "Mehta Fashion House, MG Road", "MFH-", 1001, 1);
    writer.addModule(fashion, "POS_GARMENT", 1);
    writer.addModule(fashion, "POS_FOOTWEAR", 2);
    const long long medicals = writer.addStore(org, "Sanjeevani Medicals", "SJM-", 1001, 2);
    writer.addModule(medicals, "POS_PHARMA", 1);
    const long long supermart = writer.addStore(org, "Apna Bazaar Supermart", "ABS-", 1001, 3);
    writer.addModule(supermart, "POS_ALL_IN_ONE", 1);
    // This store gets no module and no products, so its id is not kept.
    writer.addStore(org, "Mehta Warehouse, Bhiwandi", "MWH-", 1001, 4);
    writer.addUser(org, kOwnerEmail, passwordHash, "org_admin", "Rajesh", "Rajesh Mehta");
    writer.addUser(org, kCashierEmail, passwordHash, "org_user", "Priya", "Priya Sharma");
    writer.addUser(org, kAuditorEmail, passwordHash, "auditor", "Anand", "Anand Iyer");

    const long long soloOrg = writer.addOrganisation("Sharma Electronics");
    const long long soloStore = writer.addStore(soloOrg, "Sharma Electronics, Karol Bagh", "SE-", 501, 1);
    writer.addModule(soloStore, "POS_ELECTRONICS", 1);
    writer.addUser(soloOrg, kSoloEmail, passwordHash, "org_user", "Vikram", "Vikram Sharma");

    // Garments and footwear go into the same store and are told apart by their module code. Each
    // store and its modules must exist by now, as the products refer to them.
    writeGarments(writer, fashion, random, serial);
    writeFootwear(writer, fashion, random, serial);
    writePharma(writer, medicals, random, serial);
    writeGroceries(writer, supermart, random, serial);
    writeElectronics(writer, soloStore, random, serial);

    // Indexes 0 to 319 here and 1000 to 1059 below do not overlap. Customers come after the
    // products, so changing this count leaves the catalogues alone but shifts the draws for the
    // second group.
    for (long long i = 0; i < 320; ++i)
        writer.addCustomer(org, RetailCatalogue::customer(i, random));
    for (long long i = 1000; i < 1060; ++i)
        writer.addCustomer(soloOrg, RetailCatalogue::customer(i, random));
}

}
