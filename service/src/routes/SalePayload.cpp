/*
 * Turns the JSON of a sale into a NewSale and holds the checks its callers run around that. read()
 * takes out single fields, refuses wrong kinds and keeps the whole body as the payload. The expect
 * functions judge workspace, GSTIN, figures and, once the store has answered, the number: they
 * return quietly or throw an ApiError. expectFiguresFollow needs a sale already read from the same
 * body, because it works on the sale's lines and fills in its totals. No function here calls a
 * store.
 */
#include "routes/SalePayload.h"

#include "app/GstinCheck.h"
#include "app/Text.h"
#include "http/ApiError.h"
#include "http/RequestBody.h"
#include "money/BillFigures.h"

#include <cstdlib>

using nlohmann::json;

namespace SalePayload {

namespace {

constexpr size_t kMaxInvoiceNumberLength = 64;
// Drafts saved offline carry such numbers; a final bill never keeps one.
constexpr const char* kDraftNumberPrefix = "DRAFT-";

SaleLine readLine(const json& item, size_t index)
{
    const std::string where = "items[" + std::to_string(index) + "]";
    if (!item.is_object())
        throw ApiError::badRequest(where + " must be an object");
    // The field readers don't know which item they read, so the catch puts its place in front: an
    // error in the second item starts with "items[1].". The object check above stays outside the
    // try, or its message would carry the place twice.
    try {
        SaleLine line;
        line.productId = RequestBody::optionalId(item, "productId").value_or("");
        // The stock of a line is the variant's; a line without one names it by `id`.
        line.variantId = RequestBody::optionalId(item, "variantId")
                             .value_or(RequestBody::optionalId(item, "id").value_or(""));
        line.name = RequestBody::optionalText(item, "name").value_or("");
        // `qty` wins over `quantity`, and `rate` over `price`; with neither, a line counts as 1
        // piece at rate 0. The argument of value_or is evaluated in any case, so the second name
        // is read and checked even when the first is present.
        line.qty = RequestBody::optionalNumber(item, "qty")
                       .value_or(RequestBody::optionalNumber(item, "quantity").value_or(1));
        line.rate = RequestBody::optionalNumber(item, "rate")
                        .value_or(RequestBody::optionalNumber(item, "price").value_or(0));
        // The whole item is kept because expectFiguresFollow later reads the line's discount and
        // tax fields from it.
        line.payload = item;
        return line;
    } catch (const ApiError& error) {
        throw ApiError::badRequest(where + "." + error.what());
    }
}

// A figure as the terminal's arithmetic reads it: a number, or text that is
// a number; anything else counts as 0.
double amountOf(const json& object, const char* field)
{
    const auto value = object.find(field);
    if (value == object.end())
        return 0;
    if (value->is_number())
        return value->get<double>();
    if (!value->is_string())
        return 0;
    const std::string text = Text::trimmed(value->get<std::string>());
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so text counts only when it was read to
    // its end: "12.5" gives 12.5, while "12abc" and blank text give 0.
    return !text.empty() && end == text.c_str() + text.size() ? number : 0;
}

// Keeps "not stated" apart from 0: a missing or null field gives nullopt, so a total can be filled
// in later, while a stated value that is no number counts as 0 and is checked as such.
std::optional<double> statedAmount(const json& object, const char* field)
{
    const auto value = object.find(field);
    if (value == object.end() || value->is_null())
        return std::nullopt;
    return amountOf(object, field);
}

// Case does not matter, and anything other than "percent", a missing field included, gives false.
bool isPercent(const json& body, const char* field)
{
    return Text::upperCased(RequestBody::optionalText(body, field).value_or("")) == "PERCENT";
}

}

NewSale read(const json& body, const Workspace& workspace, Number number)
{
    NewSale sale;
    sale.workspace = workspace;
    // Required keeps the number as it was sent, a "DRAFT-" one included, which saving drafts
    // relies on. In the other mode a blank or draft number ends as empty text, which stands for
    // "assign one".
    if (number == Number::Required) {
        sale.invoiceNumber = RequestBody::requireText(body, "invoiceNumber");
    } else {
        sale.invoiceNumber = Text::trimmed(RequestBody::optionalText(body, "invoiceNumber").value_or(""));
        // rfind from position 0 tests the start only: "DRAFT-17" is cleared, "A-DRAFT-17" is kept.
        if (sale.invoiceNumber.rfind(kDraftNumberPrefix, 0) == 0)
            sale.invoiceNumber.clear();
    }
    if (sale.invoiceNumber.size() > kMaxInvoiceNumberLength)
        throw ApiError::badRequest("invoiceNumber is too long");
    sale.customerId = RequestBody::optionalId(body, "customerId");
    // An empty id means no customer, so it is turned into nullopt and later code has one form of
    // "none" to handle.
    if (sale.customerId && sale.customerId->empty())
        sale.customerId.reset();
    sale.customerName = RequestBody::optionalText(body, "customerName").value_or("");
    sale.customerPhone = RequestBody::optionalText(body, "customerPhone").value_or("");
    sale.customerGstin = RequestBody::optionalText(body, "customerGstin").value_or("");
    sale.invoiceType = RequestBody::optionalText(body, "invoiceType").value_or("B2C");
    sale.taxAmount = RequestBody::optionalNumber(body, "taxAmount").value_or(0);
    sale.grandTotal = RequestBody::optionalNumber(body, "grandTotal").value_or(0);
    sale.offlineCreatedAt = RequestBody::optionalText(body, "offlineCreatedAt");
    // These calls, like the other ones below whose result is dropped, are made for their checks.
    // The values stay in the payload, where amountOf would quietly count a wrong kind as 0, so it
    // has to be refused here.
    for (const char* field : { "globalDiscountAmt", "globalDiscountValue" })
        RequestBody::optionalNumber(body, field);
    for (const char* field : { "globalDiscountType", "tableDiscountMode", "status" })
        RequestBody::optionalText(body, field);
    sale.sourceDraftId = RequestBody::optionalId(body, "sourceDraftId");
    sale.sourceDraftInvoiceNumber = RequestBody::optionalText(body, "sourceDraftInvoiceNumber").value_or("");
    RequestBody::optionalText(body, "exchangeCreditNoteNumber", kMaxInvoiceNumberLength);
    RequestBody::expectKindIfPresent(body, "tender", json::value_t::object, "an object");

    const auto items = body.find("items");
    if (items == body.end() || !items->is_array())
        throw ApiError::badRequest("items must be a list");
    if (items->empty())
        throw ApiError::badRequest("items must not be empty");
    // Lines keep the order of the items, and the index passed along is the one named in errors.
    for (size_t i = 0; i < items->size(); ++i)
        sale.lines.push_back(readLine((*items)[i], i));
    sale.payload = body;
    return sale;
}

void expectSameWorkspace(const json& body, const Workspace& workspace)
{
    // A missing or empty store or module passes, since the sale takes its workspace from the
    // request and not from the body.
    const auto orgId = RequestBody::optionalId(body, "orgId");
    if (orgId && !orgId->empty() && *orgId != std::to_string(workspace.storeId))
        throw ApiError::forbidden("The sale belongs to another store than the active one");
    const auto moduleCode = RequestBody::optionalText(body, "moduleCode");
    // Only the body's code is upper-cased, so the comparison relies on workspace.moduleCode being
    // in upper case already.
    if (moduleCode && !moduleCode->empty() && Text::upperCased(*moduleCode) != workspace.moduleCode)
        throw ApiError::forbidden("The sale belongs to another module than the active one");
}

void expectValidGstin(const NewSale& sale)
{
    // The check works on a trimmed, upper-cased copy and leaves the sale's own text as it was
    // sent. A buyer without a GSTIN passes.
    const std::string gstin = Text::trimmed(sale.customerGstin);
    if (!gstin.empty() && !GstinCheck::isValid(Text::upperCased(gstin)))
        throw ApiError(422, "Invalid customer GSTIN " + gstin + ": check the state code, the PAN and the check character.",
            "INVALID_GSTIN");
}

namespace {

// Reads the discount settings that a bill being saved and a bill read back have in common; the
// callers add the lines, and the totals if they need them.
BillFigures::Bill billDiscountsOf(const json& body)
{
    BillFigures::Bill bill;
    bill.percentLineDiscount = isPercent(body, "tableDiscountMode");
    bill.percentGlobalDiscount = isPercent(body, "globalDiscountType");
    bill.globalDiscountValue = amountOf(body, "globalDiscountValue");
    bill.globalDiscountAmt = statedAmount(body, "globalDiscountAmt");
    return bill;
}

}

// A saved bill without a list of items gives an empty result, not an error. No stated line
// discount or tax is passed on, so the amounts are worked out from quantity, price, discount value
// and tax rate alone.
std::vector<double> savedLineAmounts(const json& saved)
{
    BillFigures::Bill bill = billDiscountsOf(saved);
    const auto items = saved.find("items");
    if (items == saved.end() || !items->is_array())
        return {};
    // Read back, a line names its quantity and rate under the service's names.
    for (const json& item : *items)
        bill.lines.push_back({ amountOf(item, "quantity"), amountOf(item, "price"), amountOf(item, "discountValue"),
            amountOf(item, "taxRate"), std::nullopt, std::nullopt });
    return BillFigures::spreadLineAmounts(bill);
}

void expectFiguresFollow(const json& body, NewSale& sale)
{
    BillFigures::Bill bill = billDiscountsOf(body);
    // Read from the body and not from the sale, where read() has already turned a missing total
    // into 0. Here a missing total stays nullopt and can be told from a stated 0.
    bill.taxAmount = statedAmount(body, "taxAmount");
    bill.grandTotal = statedAmount(body, "grandTotal");
    for (const SaleLine& line : sale.lines)
        bill.lines.push_back({ line.qty, line.rate, amountOf(line.payload, "discountValue"),
            amountOf(line.payload, "taxRate"), statedAmount(line.payload, "discountAmount"),
            statedAmount(line.payload, "taxAmount") });
    if (const auto difference = BillFigures::firstDifference(bill))
        throw ApiError(422, "The sale's figures do not add up, so it was not recorded: " + *difference + ".",
            "SALE_FIGURES_DIFFER");
    const BillFigures::Totals totals = BillFigures::totals(bill);
    // Filled in only after the check above has passed. A stated total is left alone, even a stated
    // 0.
    if (!bill.taxAmount)
        sale.taxAmount = totals.tax;
    if (!bill.grandTotal)
        sale.grandTotal = totals.net;
}

void expectNumberAccepted(NumberRefusal refusal, const std::string& number, const NumberedDocument& document)
{
    const std::string numbered = std::string(document.numberName) + " " + number;
    // The error code is built from the document's own: "INVOICE_NUMBER" gives
    // "INVOICE_NUMBER_NOT_ALLOCATED", "INVOICE_NUMBER_OF_ANOTHER_DEVICE" or
    // "INVOICE_NUMBER_TAKEN". Changing a suffix changes the code for each kind of document that is
    // checked here.
    const std::string code = document.code;
    switch (refusal) {
    case NumberRefusal::None:
        return;
    case NumberRefusal::NotAllocated:
        throw ApiError(422,
            numbered + " was never allocated to this store, so the " + document.name + " was not recorded. Check the terminal's "
                + document.numbersName + ".",
            code + "_NOT_ALLOCATED");
    case NumberRefusal::OtherDevice:
        throw ApiError(422,
            numbered + " belongs to another terminal's " + document.numbersName + ", so the " + document.name
                + " was not recorded. Save it under a new number.",
            code + "_OF_ANOTHER_DEVICE");
    case NumberRefusal::Taken:
        throw ApiError(409,
            numbered + " is already used by another " + document.name + ", so this " + document.name
                + " was not recorded. Save it under a new number.",
            code + "_TAKEN");
    }
}

void expectRecorded(const RecordedSale& recorded)
{
    // The four texts follow the member order of NumberedDocument; swapped, they would still
    // compile but garble the messages and the error code.
    expectNumberAccepted(recorded.refusal, recorded.invoiceNumber, { "Invoice number", "invoice numbers", "sale", "INVOICE_NUMBER" });
}

}
