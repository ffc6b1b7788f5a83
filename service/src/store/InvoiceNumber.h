#pragma once
// An invoice number is a store's prefix followed by a sequence in decimal.
#include <optional>
#include <string>

struct InvoiceNumberParts {
    std::string prefix;
    long long sequence = 0;
};

namespace InvoiceNumber {
std::string format(const std::string& prefix, long long sequence);
// Splits off the trailing digits; nothing when there are none.
std::optional<InvoiceNumberParts> split(const std::string& invoiceNumber);
}
