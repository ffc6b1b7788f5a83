/*
 * Adds billing data to demo organisations that already exist, looking each one up by name and
 * skipping what it can't find. For each organisation the seller settings go in first, then the
 * setup of its modules, and for one of them a few parked drafts at the end. The setup builders
 * share a helper that fixes the shape of the document. A draft is built from product and customer
 * rows read back through the writer, so the catalogue seed has to run before this one.
 */
#include "seed/DemoBilling.h"

#include "seed/Gstin.h"
#include "seed/SeedWriter.h"

#include <cmath>

using nlohmann::json;

namespace DemoBilling {

namespace {

// Describes one custom field. Options default to an empty array, as for the batch number, so the
// key is present either way.
json field(const std::string& key, const std::string& name, const std::string& type, json options = json::array())
{
    return { { "key", key }, { "name", name }, { "type", type }, { "options", std::move(options) } };
}

// Assembles a module's setup from its field lists, units and columns. Both column orders start as
// empty arrays; garments and pharma fill the billing one afterwards, the other modules leave it
// empty.
json setup(json systemFields, json customFields, json defaultUnits, json billingColumns, json quickAddColumns)
{
    return {
        { "blueprint", { { "systemFields", std::move(systemFields) }, { "customFields", std::move(customFields) } } },
        { "globalDefaults", { { "defaultUnits", std::move(defaultUnits) } } },
        { "preferences",
            { { "billingSelectedColumns", billingColumns }, { "billingColumnOrder", json::array() },
                { "selectedColumns", quickAddColumns }, { "columnOrder", json::array() } } },
    };
}

json garmentSetup()
{
    json result = setup({ "hsn", "designNo", "brand", "category", "size", "color", "mrp", "discount", "description" },
        // A list of one field is spelled out: braces around a single json value make a copy of
        // it with one compiler and a list with another.
        json::array({ field("fabric", "Fabric", "TEXT",
            { "Cotton", "Silk", "Linen", "Denim", "Rayon", "Georgette", "Chiffon", "Khadi", "Poly Cotton" }) }),
        { "pcs", "set" }, { "size", "color", "brand", "mrp", "discount" },
        { "hsn", "designNo", "brand", "category", "size", "color", "mrp", "fabric" });
    // Holds the five selected columns plus barcode, name, qty, gstPercent, salePrice and netTotal,
    // which are not part of the selection.
    result["preferences"]["billingColumnOrder"]
        = { "barcode", "name", "size", "color", "brand", "qty", "mrp", "discount", "gstPercent", "salePrice", "netTotal" };
    return result;
}

json footwearSetup()
{
    // The keys material, sizeSystem and articleNo are the ones the demo seed writes into a shoe's
    // module data, so renaming one here alone would part it from those products.
    return setup({ "hsn", "brand", "category", "size", "color", "mrp", "discount" },
        { field("material", "Material", "TEXT", { "Leather", "Rubber", "Mesh", "PU", "Canvas" }),
            field("sizeSystem", "Size System", "TEXT", { "UK", "EURO", "US" }), field("articleNo", "Article No", "TEXT") },
        { "pair", "pcs" }, { "size", "color", "brand", "mrp", "discount" },
        { "brand", "category", "size", "color", "mrp", "material", "sizeSystem", "articleNo" });
}

json pharmaSetup()
{
    // expiryDate is a text field, matching the demo seed's values such as "2027-03".
    json result = setup({ "hsn", "brand", "manufacturer", "category", "unit", "mrp", "discount", "description" },
        { field("batchNo", "Batch No", "TEXT"), field("expiryDate", "Expiry (YYYY-MM)", "TEXT"),
            field("genericName", "Generic Name", "TEXT"), field("composition", "Composition", "TEXT"),
            field("schedule", "Schedule", "TEXT", { "H", "H1", "X" }) },
        { "strip", "bottle", "tube", "pcs", "box" }, { "batchNo", "expiryDate", "brand", "mrp", "discount" },
        { "hsn", "brand", "manufacturer", "category", "unit", "mrp", "batchNo", "expiryDate", "genericName",
            "composition", "schedule" });
    result["preferences"]["billingColumnOrder"] = { "barcode", "name", "batchNo", "expiryDate", "qty", "mrp", "discount",
        "gstPercent", "salePrice", "netTotal" };
    return result;
}

// The only setup without custom fields; it is registered for the all-in-one module.
json groceriesSetup()
{
    return setup({ "hsn", "brand", "category", "unit", "size", "mrp", "discount" }, json::array(),
        { "pcs", "kg", "g", "ltr", "ml", "pack", "dozen" }, { "category", "brand", "unit", "mrp", "discount" },
        { "hsn", "brand", "category", "unit", "size", "mrp" });
}

json electronicsSetup()
{
    // warrantyMonths is the one NUMBER field, and the demo seed stores it as an integer. serialNo
    // is a field of the module but not a quick-add column.
    return setup({ "hsn", "brand", "category", "sku", "mrp", "discount", "description" },
        { field("modelNo", "Model No", "TEXT"), field("warrantyMonths", "Warranty (Months)", "NUMBER"),
            field("serialNo", "Serial No", "TEXT") },
        { "pcs", "set" }, { "brand", "mrp", "discount", "warrantyMonths" },
        { "hsn", "brand", "category", "sku", "mrp", "modelNo", "warrantyMonths" });
}

json printPreferences(const std::string& templateId, const std::string& paper)
{
    return { { "defaultTemplateId", templateId }, { "defaultPaperSize", paper }, { "showAmountInWords", true },
        { "copyLabel", "ORIGINAL FOR RECIPIENT" } };
}

// A cart line as the terminal saves it in a draft: GST-inclusive rate, tax
// taken out as amount x rate / (100 + rate), discount memory in module data.
json cartLine(const json& product, double qty)
{
    // One piece at 1050 with 5 % tax holds 1050 x 5 / 105 = 50 of tax, which leaves 1000 before
    // tax. Both keys must exist and hold numbers, since a lookup on a const json does not create a
    // missing key.
    const double rate = product["salePrice"].get<double>();
    const double taxRate = product["gstPercent"].get<double>();
    const double amount = rate * qty;
    // A copy, so the discount keys added below stay out of the product row.
    json moduleData = product["moduleData"];
    moduleData["_billingDiscountMode"] = "amount";
    moduleData["_billingDiscountValue"] = 0;
    moduleData["_billingGlobalDiscountType"] = "amount";
    moduleData["_billingGlobalDiscountValue"] = 0;
    json line = { { "id", "line-" + product["variantId"].get<std::string>() }, { "mrp", product["mrp"] },
        { "rate", rate }, { "qty", qty }, { "discountValue", 0 }, { "discountAmount", 0 }, { "discountRs", 0 },
        { "taxRate", taxRate }, { "taxAmount", amount * taxRate / (100 + taxRate) }, { "sku", "-" },
        { "itemType", "GOODS" }, { "moduleData", moduleData } };
    // Missing or empty text becomes a dash, so the line carries all ten keys. A key that is
    // present must hold a string: value() throws on another type, null included.
    for (const char* key : { "productId", "variantId", "barcode", "name", "brand", "category", "unit", "size", "color", "hsn" }) {
        const std::string value = product.value(key, "");
        line[key] = value.empty() ? "-" : value;
    }
    return line;
}

// Builds the draft from its lines upwards. A customer that is not an object means a sale without
// one: the id becomes null, name and phone stay empty. A customer object must carry id, name and
// phone; only gstin may be absent.
json draftPayload(const std::string& invoiceNumber, const json& customer, const json& products)
{
    json items = json::array();
    double total = 0;
    // Summed unrounded and rounded once in the payload, so 23.7619 becomes 23.76 and no rounding
    // error builds up line by line.
    double tax = 0;
    for (size_t i = 0; i < products.size(); ++i) {
        // The quantity follows the position in the list: rates of 499 and 899 give 1 x 499 + 2 x
        // 899 = 2297 as the total.
        items.push_back(cartLine(products[i], static_cast<double>(i + 1)));
        total += items.back()["rate"].get<double>() * items.back()["qty"].get<double>();
        tax += items.back()["taxAmount"].get<double>();
    }
    // The GSTIN alone decides between B2B and B2C.
    const std::string gstin = customer.is_object() ? customer.value("gstin", "") : "";
    return {
        { "invoiceNumber", invoiceNumber },
        { "customerId", customer.is_object() ? customer["id"] : json() },
        { "customerName", customer.is_object() ? customer["name"] : json("") },
        { "customerPhone", customer.is_object() ? customer["phone"] : json("") },
        { "invoiceType", gstin.empty() ? "B2C" : "B2B" },
        { "customerGstin", gstin },
        { "items", items },
        { "globalDiscountAmt", 0 },
        { "globalDiscountValue", 0 },
        { "globalDiscountType", "amount" },
        { "tableDiscountMode", "amount" },
        { "taxAmount", std::round(tax * 100) / 100 },
        { "grandTotal", total },
        { "status", "draft" },
        { "tender", { { "cash", "" }, { "modes", json::array() }, { "cashReturn", "0.00" }, { "creditAmount", "0.00" } } },
    };
}

void writeMehta(SeedWriter& writer, long long org)
{
    writer.setOrganisationSettings(org,
        { "14, MG Road, Camp, Pune 411001, Maharashtra", "+91 98220 12345", Gstin::make("27", "AAKFM4821J", '1'), "",
            "Goods once sold will not be taken back.\nExchange within 7 days with the bill and tags intact.\n"
            "Subject to Pune jurisdiction.",
            "MRG", 20001, printPreferences("thermal_compact", "80mm") });
    writer.addModuleSetup(org, "POS_GARMENT", garmentSetup());
    writer.addModuleSetup(org, "POS_FOOTWEAR", footwearSetup());
    writer.addModuleSetup(org, "POS_PHARMA", pharmaSetup());
    writer.addModuleSetup(org, "POS_ALL_IN_ONE", groceriesSetup());

    // Numbers below each store's first invoice number, so a new bill never
    // shares its number with a parked one.
    const json retail = writer.customers(org, "retail", 1);
    // An empty customer list is turned into null below, because taking element 0 of it would be
    // invalid; the draft is then written without a customer.
    const json business = writer.customers(org, "business", 1);
    // 998 lies below 1001, the first number the demo seed gives this store. A store that isn't
    // found costs only its own draft.
    if (const auto fashion = writer.storeNamed(org, "Mehta Fashion House, MG Road"))
        writer.addDraft({ *fashion, "POS_GARMENT",
            draftPayload("MFH-998", retail.empty() ? json() : retail[0], writer.products(*fashion, "POS_GARMENT", 2)) });
    // The null customer makes this draft B2C with a null customerId.
    if (const auto medicals = writer.storeNamed(org, "Sanjeevani Medicals"))
        writer.addDraft({ *medicals, "POS_PHARMA", draftPayload("SJM-999", json(), writer.products(*medicals, "POS_PHARMA", 2)) });
    // Comes out as B2B only if the business customer carries a GSTIN.
    if (const auto supermart = writer.storeNamed(org, "Apna Bazaar Supermart"))
        writer.addDraft({ *supermart, "POS_ALL_IN_ONE",
            draftPayload("ABS-999", business.empty() ? json() : business[0], writer.products(*supermart, "POS_ALL_IN_ONE", 3)) });
}

void writeSharma(SeedWriter& writer, long long org)
{
    writer.setOrganisationSettings(org,
        { "Shop 7, Gaffar Market, Karol Bagh, New Delhi 110005", "+91 98110 54321", Gstin::make("07", "ABJPS7715K", '1'),
            "", "Warranty as per the manufacturer's terms; keep the bill for warranty claims.\nNo returns on opened items.",
            "SE", 50001, printPreferences("standard_gst_a4", "A4") });
    writer.addModuleSetup(org, "POS_ELECTRONICS", electronicsSetup());
}

}

// The two organisations are independent: if one name isn't found, the other is still written. Both
// names must match the demo seed's exactly.
void write(SeedWriter& writer)
{
    if (const auto mehta = writer.organisationNamed("Mehta Retail Group"))
        writeMehta(writer, *mehta);
    if (const auto sharma = writer.organisationNamed("Sharma Electronics"))
        writeSharma(writer, *sharma);
}

}
