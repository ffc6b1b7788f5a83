/*
 * Recomputes a bill from its lines and compares the figures the bill states with the result.
 * lineValues() does the arithmetic of one line, totals() adds the lines up and applies the extra
 * discount, and spreadLineAmounts() and firstDifference() build on both, so a change to the line
 * arithmetic reaches them together. The functions keep no state and work in unrounded doubles,
 * which is why stated figures are compared within a tolerance.
 */
#include "money/BillFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace BillFigures {

namespace {

// The tax is already inside the amount: 118 at 18 percent holds 118 * 18 / 118 = 18. A rate of
// zero or below gives no tax.
double includedTax(double amount, double rate)
{
    return rate > 0 ? amount * rate / (100 + rate) : 0;
}

// False also when either side is not a finite number.
bool follows(double stated, double worked, double tolerance)
{
    return std::fabs(stated - worked) <= tolerance;
}

std::string amount(double rupees)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", rupees);
    return text;
}

std::string differs(const std::string& figure, double stated, double worked)
{
    return figure + " is " + amount(stated) + " but the bill's lines give " + amount(worked);
}

// An item taken back on the bill has a negative quantity and so a negative
// amount; an amount of the other sign is a discount beyond the line or a
// negative rate.
bool signFollowsQuantity(double qty, double net)
{
    // The slack of 0.005 lets a net that is zero but for floating-point error pass under either
    // sign: for a quantity of 1, -0.004 passes and -0.01 does not.
    if (qty > 0)
        return net > -kLineTolerance / 2;
    if (qty < 0)
        return net < kLineTolerance / 2;
    return std::fabs(net) < kLineTolerance / 2;
}

}

LineValues lineValues(const Line& line, bool percentDiscount)
{
    LineValues values;
    values.gross = line.rate * line.qty;
    // A percentage takes the sign of the gross, while a rupee discount is subtracted as it stands:
    // on a gross of -100, 10 percent gives a net of -90 and 10 rupees one of -110.
    values.discount = percentDiscount ? values.gross * line.discountValue / 100 : line.discountValue;
    values.net = values.gross - values.discount;
    values.tax = includedTax(values.net, line.taxRate);
    return values;
}

Totals totals(const Bill& bill)
{
    Totals sums;
    double lineTaxSum = 0;
    for (const Line& line : bill.lines) {
        const LineValues values = lineValues(line, bill.percentLineDiscount);
        sums.itemNetSum += values.net;
        lineTaxSum += values.tax;
    }
    sums.extraDisc = bill.percentGlobalDiscount ? sums.itemNetSum * bill.globalDiscountValue / 100
                                                : bill.globalDiscountValue;
    // For nets of 118 holding 18 of tax, an extra discount of 11.80 leaves 106.20, and the tax
    // shrinks to 18 * 106.20 / 118 = 16.20.
    const double remainder = sums.itemNetSum - sums.extraDisc;
    // A surcharge (a negative extra discount) raises the net but not the GST.
    sums.tax = sums.extraDisc > 0 && sums.itemNetSum > 0 ? lineTaxSum * std::max(remainder, 0.0) / sums.itemNetSum
                                                         : lineTaxSum;
    sums.net = remainder > 0 ? remainder : 0;
    return sums;
}

std::vector<double> spreadLineAmounts(const Bill& bill)
{
    // Nets of 100 and 300 with an extra discount of 40 give a factor of 0.9 and amounts of 90 and
    // 270, in the order of bill.lines.
    const Totals sums = totals(bill);
    // A discount beyond the lines leaves nothing; a surcharge is not spread.
    const double factor = sums.extraDisc > 0 && sums.itemNetSum > 0
        ? std::max(sums.itemNetSum - sums.extraDisc, 0.0) / sums.itemNetSum
        : 1.0;
    std::vector<double> amounts;
    for (const Line& line : bill.lines)
        amounts.push_back(lineValues(line, bill.percentLineDiscount).net * factor);
    return amounts;
}

std::optional<std::string> firstDifference(const Bill& bill)
{
    // Lines are checked before totals, so a wrong line is named itself instead of showing up as a
    // wrong total.
    for (size_t i = 0; i < bill.lines.size(); ++i) {
        const Line& line = bill.lines[i];
        const LineValues values = lineValues(line, bill.percentLineDiscount);
        const std::string where = "items[" + std::to_string(i) + "]";
        if (line.discountAmount && !follows(*line.discountAmount, values.discount, kLineTolerance))
            return differs(where + ".discountAmount", *line.discountAmount, values.discount);
        if (line.taxAmount && !follows(*line.taxAmount, values.tax, kLineTolerance))
            return differs(where + ".taxAmount", *line.taxAmount, values.tax);
        if (!signFollowsQuantity(line.qty, values.net))
            return where + " comes to " + amount(values.net) + " for a quantity of " + amount(line.qty)
                + ": a line's amount must have its quantity's sign";
    }
    const Totals sums = totals(bill);
    if (bill.globalDiscountAmt && !follows(*bill.globalDiscountAmt, sums.extraDisc, kTotalTolerance))
        return differs("globalDiscountAmt", *bill.globalDiscountAmt, sums.extraDisc);
    if (bill.taxAmount && !follows(*bill.taxAmount, sums.tax, kTotalTolerance))
        return differs("taxAmount", *bill.taxAmount, sums.tax);
    // Tested ahead of the tolerance, under which a stated -0.50 would pass against a net of 0.
    if (bill.grandTotal && *bill.grandTotal < 0)
        return "grandTotal is " + amount(*bill.grandTotal) + ": an invoice's total is never negative";
    if (bill.grandTotal && !follows(*bill.grandTotal, sums.net, kTotalTolerance))
        return differs("grandTotal", *bill.grandTotal, sums.net);
    return std::nullopt;
}

}
