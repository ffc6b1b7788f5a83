#pragma once
// Reads a sale payload as the terminal sends it (final bills online and
// uploads of bills made offline) into a sale to record. Throws a 400
// ApiError naming the first field of the wrong kind.
#include "store/SaleStore.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace SalePayload {

// Whether the bill must carry its invoice number. A final bill saved online
// without one, or with a draft's "DRAFT-" number, takes the store's next.
enum class Number { Required, AssignedWhenMissing };

NewSale read(const nlohmann::json& body, const Workspace& workspace, Number number = Number::Required);

// A bill that names its workspace (`orgId` is the store, `moduleCode`) must
// name the one the request is made for, or it would land in another store's
// books: 403 otherwise.
void expectSameWorkspace(const nlohmann::json& body, const Workspace& workspace);

// A bill saved online names its buyer's GSTIN as the tax invoice prints it:
// a mistyped one is refused (422) while the cashier can still correct it.
// Bills made offline are already printed and handed over, so uploads take
// them as they are.
void expectValidGstin(const NewSale& sale);

// A final bill whose figures (line discounts and GST, extra discount, GST and
// grand total) do not follow from its lines, discounts and rates is refused
// (422) naming the first figure that differs. Totals the bill leaves out are
// filled in from its lines.
void expectFiguresFollow(const nlohmann::json& body, NewSale& sale);

// What each line of a saved bill (as SavedBills reads it back) came to after
// the extra discount, in line order.
std::vector<double> savedLineAmounts(const nlohmann::json& bill);

// A document a store numbers, as a refusal of its number names it.
struct NumberedDocument {
    const char* numberName; // "Invoice number"
    const char* numbersName; // "invoice numbers"
    const char* name; // "sale"
    const char* code; // "INVOICE_NUMBER"
};

// A document left unrecorded because of its number is refused for good: sent
// again unchanged it can never be taken. 409 when another document holds the
// number, 422 when the number is not the uploading device's.
void expectNumberAccepted(NumberRefusal refusal, const std::string& number, const NumberedDocument& document);

// A sale left unrecorded because of its number is refused for good: sent
// again unchanged it can never be taken. 409 when another sale holds the
// number, 422 when the number is not the uploading device's.
void expectRecorded(const RecordedSale& recorded);

}
