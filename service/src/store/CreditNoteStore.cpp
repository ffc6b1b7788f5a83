/*
 * Records returns against final sales and reads them back. Recording is one transaction under a
 * per-store lock: it first settles whether the number is a repeat or refused, then loads the sale
 * with its earlier returns, judges the whole note, and only then writes the note, its lines and
 * the raised stock. Refusals come back as values in RecordedCreditNote, not as exceptions. The
 * read methods take only the database lock, and list and find share one column list and one row
 * reader.
 */
#include "store/CreditNoteStore.h"

#include "db/Database.h"
#include "db/Statement.h"
#include "money/BillFigures.h"
#include "store/InvoiceNumberStore.h"
#include "store/SaleDigest.h"
#include "store/UpdateStamps.h"

using nlohmann::json;

namespace {

// Quantities are decimals (loose goods by weight); this much of one is rounding.
constexpr double kQuantityTolerance = 1e-6;

// The digest is what tells a note sent again from a different note under the same number.
struct StoredNote {
    long long id = 0;
    std::string digest;
};

std::optional<StoredNote> existingNote(Database& db, long long storeId, const std::string& number)
{
    Statement query(db, "SELECT id, content_digest FROM credit_notes WHERE store_id = ? AND credit_note_number = ?");
    query.bind(1, storeId).bind(2, number);
    if (!query.step())
        return std::nullopt;
    return StoredNote { query.integer(0), query.text(1) };
}

// Judged only after existingNote has found nothing under the number. A number no device holds is
// told apart from one held by another device, since the caller reports them as different refusals.
NumberRefusal numberRefusalOf(Database& db, const NewCreditNote& note)
{
    const auto holder = deviceHoldingNumber(db, note.workspace.storeId, note.creditNoteNumber, NumberSeries::CreditNote);
    if (!holder)
        return NumberRefusal::NotAllocated;
    if (*holder != note.deviceId)
        return NumberRefusal::OtherDevice;
    return NumberRefusal::None;
}

// `sold` and `returned` are quantities, while `credited` is money: the sum of the amounts of
// earlier returns of this line.
struct SoldLine {
    long long itemId = 0;
    std::string name;
    double sold = 0;
    double returned = 0;
    double credited = 0;
};

// `credited` here sums the grand totals of the sale's earlier notes, separately from the per-line
// amounts, so the note as a whole and its lines are checked each against their own figure.
struct ReturnedSale {
    long long id = 0;
    double grandTotal = 0;
    double credited = 0;
    std::map<long long, SoldLine> lines; // by line number
};

std::optional<ReturnedSale> returnedSale(Database& db, const Workspace& workspace, const std::string& invoiceNumber)
{
    // Earlier notes are summed in a subquery, which keeps this to one row per sale; COALESCE makes
    // it 0 when there are none.
    Statement sale(db,
        "SELECT id, grand_total, (SELECT COALESCE(SUM(grand_total), 0) FROM credit_notes WHERE sale_id = sales.id)"
        " FROM sales WHERE store_id = ? AND module_code = ? AND invoice_number = ? AND status = 'final'");
    sale.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, invoiceNumber);
    if (!sale.step())
        return std::nullopt;
    ReturnedSale returned { sale.integer(0), sale.real(1), sale.real(2), {} };
    // The LEFT JOIN keeps lines that were never returned, with sums of 0. A line of 5 returned as
    // 2 and then 1 gives one row with sold 5 and returned 3; qty is not summed, as the join
    // repeats it for each return.
    Statement lines(db,
        "SELECT i.line_no, i.id, i.name, i.qty, COALESCE(SUM(c.qty), 0), COALESCE(SUM(c.amount), 0) FROM sale_items i"
        " LEFT JOIN credit_note_items c ON c.sale_item_id = i.id WHERE i.sale_id = ? GROUP BY i.id");
    lines.bind(1, returned.id);
    while (lines.step())
        returned.lines[lines.integer(0)]
            = SoldLine { lines.integer(1), lines.text(2), lines.real(3), lines.real(4), lines.real(5) };
    return returned;
}

RecordedCreditNote recordedAs(long long id, const std::string& number, bool duplicate)
{
    RecordedCreditNote recorded;
    recorded.id = id;
    recorded.creditNoteNumber = number;
    recorded.duplicate = duplicate;
    return recorded;
}

RecordedCreditNote numberRefused(const std::string& number, NumberRefusal refusal)
{
    RecordedCreditNote recorded;
    recorded.creditNoteNumber = number;
    recorded.numberRefusal = refusal;
    return recorded;
}

RecordedCreditNote returnRefused(const NewCreditNote& note, ReturnRefusal refusal)
{
    RecordedCreditNote recorded;
    recorded.creditNoteNumber = note.creditNoteNumber;
    recorded.returnRefusal = refusal;
    return recorded;
}

// What stops the return, judged on the whole note before anything is written.
RecordedCreditNote refusalOfReturn(const NewCreditNote& note, const ReturnedSale& sale)
{
    // A note may name the same line more than once, so its entries are added up first. With 3
    // left, two entries of 2 would each pass alone, but their sum of 4 is refused.
    std::map<long long, double> asked;
    std::map<long long, double> askedAmount;
    for (const CreditNoteLine& line : note.lines) {
        asked[line.lineNo] += line.qty;
        askedAmount[line.lineNo] += line.amount;
    }
    for (const auto& [lineNo, qty] : asked) {
        const auto sold = sale.lines.find(lineNo);
        if (sold == sale.lines.end())
            return returnRefused(note, ReturnRefusal::LineNotOnSale);
        // Decimals leave small remainders: 1 sold less 0.9 returned comes out just under 0.1, and
        // the tolerance lets the last 0.1 go back. As returns may thus pass the sold quantity by a
        // trace, what is left is held at 0 or above.
        const double left = std::max(0.0, sold->second.sold - sold->second.returned);
        if (qty > left + kQuantityTolerance) {
            RecordedCreditNote recorded = returnRefused(note, ReturnRefusal::MoreThanSold);
            recorded.lineNo = lineNo;
            recorded.lineName = sold->second.name;
            recorded.left = left;
            return recorded;
        }
    }
    // Both maps have the same keys, and the loop above has already refused line numbers the sale
    // lacks, so `at` finds each line here.
    for (const auto& [lineNo, amount] : askedAmount) {
        const auto value = note.soldLineAmounts.find(lineNo);
        // Each return of a line rounds its share to the paisa; together they come to the line.
        if (value != note.soldLineAmounts.end()
            && sale.lines.at(lineNo).credited + amount > value->second + BillFigures::kLineTolerance)
            return returnRefused(note, ReturnRefusal::MoreThanPaid);
    }
    // This holds even when soldLineAmounts is empty. Of a sale of 500 with 300 already credited, a
    // new note may come to 200 plus the tolerance.
    if (note.grandTotal > sale.grandTotal - sale.credited + BillFigures::kTotalTolerance)
        return returnRefused(note, ReturnRefusal::MoreThanPaid);
    return {};
}

std::string unusedNumber(Database& db, const NewCreditNote& note, const std::string& now)
{
    // A reserved number may already be on a recorded note, so reserving goes on until one is
    // unused. The caller holds the store's credit note lock, which keeps another recording from
    // taking it in between.
    for (;;) {
        const std::string number = reserveInvoiceNumber(
            db, note.workspace.storeId, note.deviceId, note.userId, now, NumberSeries::CreditNote).invoiceNumber;
        if (!existingNote(db, note.workspace.storeId, number))
            return number;
    }
}

// Lines whose variant the service never knew (made offline, not uploaded)
// move no stock, as on the sale.
void raiseStock(Database& db, const NewCreditNote& note, const ReturnedSale& sale, const std::string& stamp)
{
    // The sale item stores its variant id as text, hence the conversion. Where that gives NULL,
    // the comparison matches no row and the update changes nothing. Setting updated_at along with
    // the stock is what makes changesSince pick the variant up.
    const std::string sql = "UPDATE product_variants SET stock = stock + ?, updated_at = ? WHERE store_id = ?"
                            " AND module_code = ? AND id = (SELECT "
        + db.dialect().idFromText("variant_id") + " FROM sale_items WHERE id = ?)";
    Statement raise(db, sql.c_str());
    for (const CreditNoteLine& line : note.lines) {
        raise.bind(1, line.qty).bind(2, stamp).bind(3, note.workspace.storeId).bind(4, note.workspace.moduleCode)
            .bind(5, sale.lines.at(line.lineNo).itemId).run();
        raise.reset();
    }
}

// `payload` is what gets stored and may carry a number assigned by the service, while the digest
// is taken from note.payload as received, the same input record() digests when it compares a
// repeat.
long long insertNote(Database& db, const NewCreditNote& note, const ReturnedSale& sale, const std::string& number,
    const json& payload, const std::string& now)
{
    Statement insert(db,
        "INSERT INTO credit_notes (store_id, module_code, credit_note_number, sale_id, invoice_number, refund_mode,"
        " tax_amount, grand_total, payload, content_digest, device_id, source, offline_created_at, created_by,"
        " created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, note.workspace.storeId).bind(2, note.workspace.moduleCode).bind(3, number).bind(4, sale.id)
        .bind(5, note.invoiceNumber).bind(6, note.refundMode).bind(7, note.taxAmount).bind(8, note.grandTotal)
        .bind(9, payload.dump()).bind(10, SaleDigest::ofCreditNote(note.payload)).bind(11, note.deviceId)
        .bind(12, note.source).bind(13, note.offlineCreatedAt).bindIdOrNull(14, note.userId).bind(15, now);
    insert.run();
    // Read before the items go in, because their inserts produce ids of their own.
    const long long noteId = db.lastInsertId();
    Statement item(db,
        "INSERT INTO credit_note_items (credit_note_id, sale_item_id, qty, amount, payload) VALUES (?, ?, ?, ?, ?)");
    // Items and lines are paired by position: payload["items"] must exist and hold the entry for
    // lines[i] at index i. Too short an array makes `at` throw.
    const json& items = payload["items"];
    for (size_t i = 0; i < note.lines.size(); ++i) {
        const CreditNoteLine& line = note.lines[i];
        item.bind(1, noteId).bind(2, sale.lines.at(line.lineNo).itemId).bind(3, line.qty).bind(4, line.amount)
            .bind(5, items.at(i).dump()).run();
        item.reset();
    }
    return noteId;
}

// noteOf reads these by index, so the order here and the indexes there change together.
const char* const kNoteColumns
    = "SELECT c.id, c.credit_note_number, c.invoice_number, c.refund_mode, c.tax_amount, c.grand_total, c.payload,"
      " c.created_at, c.offline_created_at, s.created_at, s.offline_created_at FROM credit_notes c"
      " JOIN sales s ON s.id = c.sale_id";

// The note as the terminal sent it, with the service's own figures over it.
json noteOf(const Statement& row)
{
    // Unreadable stored text falls back to an empty object, so the note still lists with the
    // figures held in its own columns.
    json note = json::parse(row.text(6), nullptr, false);
    if (!note.is_object())
        note = json::object();
    note["id"] = std::to_string(row.integer(0));
    note["creditNoteNumber"] = row.text(1);
    note["invoiceNumber"] = row.text(2);
    note["refundMode"] = row.text(3);
    note["taxAmount"] = row.real(4);
    note["grandTotal"] = row.real(5);
    // The time on the terminal wins over the time of recording, for the note and for the sale
    // alike; without an offline time, the service's own is used.
    note["createdAt"] = row.isNull(8) ? row.text(7) : row.text(8);
    note["invoiceDate"] = row.isNull(10) ? row.text(9) : row.text(10);
    return note;
}

}

// The order of the checks matters: repeat first, then the number, then the sale and what is left
// of it. Each refusal returns before the note or stock is written. An empty number skips the first
// two and is assigned one later.
RecordedCreditNote CreditNoteStore::record(const NewCreditNote& note, const std::string& now)
{
    return m_db.transaction([&]() -> RecordedCreditNote {
        // Whether the number is taken, and how much of each line is still
        // returnable, is read before the note is written.
        m_db.lockUntilCommit("store credit notes", note.workspace.storeId);
        if (!note.creditNoteNumber.empty()) {
            // Sent again as before, the note is the one recorded, whatever was
            // returned since.
            if (const auto existing = existingNote(m_db, note.workspace.storeId, note.creditNoteNumber)) {
                // Compared before the quantities are looked at: a repeated full return would
                // otherwise find nothing left and be refused as more than sold.
                if (existing->digest != SaleDigest::ofCreditNote(note.payload))
                    return numberRefused(note.creditNoteNumber, NumberRefusal::Taken);
                return recordedAs(existing->id, note.creditNoteNumber, true);
            }
            if (const NumberRefusal refusal = numberRefusalOf(m_db, note); refusal != NumberRefusal::None)
                return numberRefused(note.creditNoteNumber, refusal);
        }
        const auto sale = returnedSale(m_db, note.workspace, note.invoiceNumber);
        if (!sale)
            return returnRefused(note, ReturnRefusal::SaleNotFound);
        if (RecordedCreditNote refused = refusalOfReturn(note, *sale); refused.returnRefusal != ReturnRefusal::None)
            return refused;

        std::string number = note.creditNoteNumber;
        json payload = note.payload;
        // A number is reserved only once the return has been accepted, and is put into the stored
        // payload so that it agrees with the column.
        if (number.empty()) {
            number = unusedNumber(m_db, note, now);
            payload["creditNoteNumber"] = number;
        }
        const long long noteId = insertNote(m_db, note, *sale, number, payload, now);
        // Must come before the stamp on the next line. changesSince holds the other side of this
        // lock while it stamps and reads, so it cannot hand out a server time later than a stamp
        // whose stock change it has not seen.
        m_db.shareUntilCommit(Database::kCatalogueChanges, note.workspace.orgId);
        raiseStock(m_db, note, *sale, m_stamps.next());
        noteNumberUsed(m_db, note.workspace.storeId, note.deviceId, number, NumberSeries::CreditNote);
        return recordedAs(noteId, number, false);
    });
}

// The inner join leaves out lines without returns, so a missing line number means nothing came
// back.
std::map<long long, double> CreditNoteStore::returnedByLine(long long saleId)
{
    auto guard = m_db.lock();
    Statement query(m_db,
        "SELECT i.line_no, SUM(c.qty) FROM credit_note_items c JOIN sale_items i ON i.id = c.sale_item_id"
        " WHERE i.sale_id = ? GROUP BY i.line_no");
    query.bind(1, saleId);
    std::map<long long, double> returned;
    while (query.step())
        returned[query.integer(0)] = query.real(1);
    return returned;
}

std::string CreditNoteStore::saleDate(long long saleId)
{
    auto guard = m_db.lock();
    Statement query(m_db, "SELECT COALESCE(offline_created_at, created_at) FROM sales WHERE id = ?");
    query.bind(1, saleId);
    // An unknown sale id gives an empty string.
    return query.step() ? query.text(0) : std::string();
}

json CreditNoteStore::list(const Workspace& workspace, const std::string& invoiceNumber, int limit)
{
    auto guard = m_db.lock();
    const std::string sql = std::string(kNoteColumns)
        + " WHERE c.store_id = ?1 AND c.module_code = ?2 AND (?3 = '' OR c.invoice_number = ?3)"
          " ORDER BY c.id DESC LIMIT ?4";
    // The parameters are numbered because ?3 occurs twice in the query but is bound once.
    Statement query(m_db, sql.c_str());
    query.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, invoiceNumber).bind(4, limit);
    json notes = json::array();
    while (query.step())
        notes.push_back(noteOf(query));
    return notes;
}

json CreditNoteStore::find(const Workspace& workspace, const std::string& creditNoteNumber)
{
    auto guard = m_db.lock();
    const std::string sql = std::string(kNoteColumns)
        + " WHERE c.store_id = ? AND c.module_code = ? AND c.credit_note_number = ?";
    Statement query(m_db, sql.c_str());
    query.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, creditNoteNumber);
    return query.step() ? noteOf(query) : json();
}
