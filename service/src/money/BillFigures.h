#pragma once
// The figures of a final bill worked out from its lines, as the terminal's
// bill arithmetic works them out: rates include GST, a line discount is in
// rupees or percent of the line gross, the extra discount is spread over the
// lines in proportion to their nets and shrinks the included GST with them.
// Nothing is rounded on the way; the checks allow for the rounding of text.
#include <optional>
#include <string>
#include <vector>

namespace BillFigures {

struct Line {
    double qty = 0;
    double rate = 0;
    double discountValue = 0;
    double taxRate = 0;
    // As the bill states them; a figure not stated is not checked.
    std::optional<double> discountAmount;
    std::optional<double> taxAmount;
};

struct Bill {
    std::vector<Line> lines;
    bool percentLineDiscount = false;
    double globalDiscountValue = 0;
    bool percentGlobalDiscount = false;
    std::optional<double> globalDiscountAmt;
    std::optional<double> taxAmount;
    std::optional<double> grandTotal;
};

struct LineValues {
    double gross = 0;
    double discount = 0;
    double net = 0;
    double tax = 0;
};

struct Totals {
    double itemNetSum = 0;
    double extraDisc = 0;
    double tax = 0;
    double net = 0;
};

// Within this much a line's stated figure follows from the line.
constexpr double kLineTolerance = 0.01;
// Within this much a bill's stated total follows from its lines.
constexpr double kTotalTolerance = 1.0;

LineValues lineValues(const Line& line, bool percentDiscount);
Totals totals(const Bill& bill);
// What each line comes to once the extra discount is spread over the lines in
// proportion to their nets: the most a return of the whole line can credit.
std::vector<double> spreadLineAmounts(const Bill& bill);

// The first figure of the bill that does not follow from its lines, as a
// sentence for the cashier; nothing when every stated figure follows.
std::optional<std::string> firstDifference(const Bill& bill);

}
