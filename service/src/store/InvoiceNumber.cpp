/*
 * Joins a prefix and a sequence into an invoice number and splits one at its trailing digits.
 */
#include "store/InvoiceNumber.h"

#include <cctype>

namespace InvoiceNumber {

std::string format(const std::string& prefix, long long sequence)
{
    return prefix + std::to_string(sequence);
}

std::optional<InvoiceNumberParts> split(const std::string& invoiceNumber)
{
    size_t digitsFrom = invoiceNumber.size();
    while (digitsFrom > 0 && std::isdigit(static_cast<unsigned char>(invoiceNumber[digitsFrom - 1])))
        --digitsFrom;
    const size_t digitCount = invoiceNumber.size() - digitsFrom;
    // Fifteen digits always fit a long long, so stoll cannot overflow. INV-0042 splits into INV-
    // and 42.
    if (digitCount == 0 || digitCount > 15)
        return std::nullopt;
    return InvoiceNumberParts { invoiceNumber.substr(0, digitsFrom), std::stoll(invoiceNumber.substr(digitsFrom)) };
}

}
