/*
 * Reads and partly updates an organisation's row, answering its settings as one JSON object. Both
 * public calls end in readSettings, so a change answers in the same shape as a plain read. Print
 * preferences and scale layouts are kept as JSON text in their columns, and are serialised on the
 * way in and parsed on the way out.
 */
#include "store/OrganisationSettingsStore.h"

#include "db/Database.h"
#include "db/Statement.h"
#include "store/CatalogueRecords.h"

using nlohmann::json;

namespace {

// Parsing is told not to throw, so malformed text, like valid JSON that is not an array, comes
// back as an empty list and the other settings can still be read.
json storedList(const std::string& text)
{
    json parsed = json::parse(text, nullptr, false);
    return parsed.is_array() ? parsed : json::array();
}

json readSettings(Database& db, long long orgId)
{
    Statement query(db,
        "SELECT id, name, address, phone, gstin, logo_url, sales_terms, barcode_prefix, barcode_sequence,"
        " print_preferences, scale_layouts, upi_id, upi_payee_name, credit_note_prefix FROM organisations WHERE id = ?");
    query.bind(1, orgId);
    if (!query.step())
        throw std::logic_error("settings asked for an unknown organisation");
    // Column indexes follow the SELECT list, so a new column belongs at its end or the later
    // indexes must shift. The id is given as text, the barcode sequence as a number.
    return json {
        { "id", std::to_string(query.integer(0)) },
        { "name", query.text(1) },
        { "address", query.text(2) },
        { "phone", query.text(3) },
        { "gstin", query.text(4) },
        { "logoUrl", query.text(5) },
        { "salesTerms", query.text(6) },
        { "barcodePrefix", query.text(7) },
        { "barcodeSequence", query.integer(8) },
        { "printPreferences", CatalogueRecords::storedObject(query.text(9)) },
        { "scaleLayouts", storedList(query.text(10)) },
        { "upiId", query.text(11) },
        { "upiPayeeName", query.text(12) },
        { "creditNotePrefix", query.text(13) },
    };
}

}

json OrganisationSettingsStore::settings(long long orgId)
{
    auto guard = m_db.lock();
    return readSettings(m_db, orgId);
}

// An empty string is a value, not an absence, so it overwrites the column. For an unknown
// organisation the update matches no row and readSettings then throws.
json OrganisationSettingsStore::change(long long orgId, const OrganisationSettingsChange& change)
{
    return m_db.transaction([&]() -> json {
        // A null binding keeps the column as it is.
        Statement update(m_db,
            "UPDATE organisations SET name = COALESCE(?, name), address = COALESCE(?, address),"
            " phone = COALESCE(?, phone), gstin = COALESCE(?, gstin), logo_url = COALESCE(?, logo_url),"
            " sales_terms = COALESCE(?, sales_terms), barcode_prefix = COALESCE(?, barcode_prefix),"
            " barcode_sequence = COALESCE(?, barcode_sequence), print_preferences = COALESCE(?, print_preferences),"
            " scale_layouts = COALESCE(?, scale_layouts), upi_id = COALESCE(?, upi_id), upi_payee_name = COALESCE(?, upi_payee_name),"
            " credit_note_prefix = COALESCE(?, credit_note_prefix) WHERE id = ?");
        update.bind(1, change.name).bind(2, change.address).bind(3, change.phone).bind(4, change.gstin)
            .bind(5, change.logoUrl).bind(6, change.salesTerms).bind(7, change.barcodePrefix);
        if (change.barcodeSequence)
            update.bind(8, *change.barcodeSequence);
        else
            update.bindNull(8);
        // Absent JSON must become a null binding, not the text "null", which COALESCE would take
        // as a new value.
        update.bind(9, change.printPreferences ? std::optional<std::string>(change.printPreferences->dump()) : std::nullopt)
            .bind(10, change.scaleLayouts ? std::optional<std::string>(change.scaleLayouts->dump()) : std::nullopt)
            .bind(11, change.upiId).bind(12, change.upiPayeeName).bind(13, change.creditNotePrefix).bind(14, orgId).run();
        // Read inside the transaction, so the answer holds the values just written along with the
        // columns left alone.
        json settings = readSettings(m_db, orgId);
        return settings;
    });
}
