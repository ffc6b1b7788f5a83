/*
 * Checks a GST registration number in stages: length and pattern first, then the state code, then
 * the check character recomputed from the first fourteen.
 */
#include "app/GstinCheck.h"

#include <regex>
#include <set>

namespace GstinCheck {

namespace {

const char* const kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// 01-38 are the states and union territories, 97 other territory, 99 the
// centre's own jurisdiction.
bool isStateCode(const std::string& code)
{
    static const std::set<std::string> kOthers = { "97", "99" };
    if (kOthers.count(code))
        return true;
    const int number = std::stoi(code);
    return number >= 1 && number <= 38;
}

// The value is the character's position in kAlphabet, so the two must stay in step.
int valueOf(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return -1;
}

}

char checkCharacter(const std::string& first14)
{
    int sum = 0;
    for (size_t i = 0; i < first14.size(); ++i) {
        const int product = valueOf(first14[i]) * (i % 2 == 0 ? 1 : 2);
        // Adds the product's two base-36 digits: Z in a doubled place gives 70, which counts as 1
        // + 34 = 35.
        sum += product / 36 + product % 36;
    }
    // The outer remainder turns 36 into 0 when the sum divides evenly.
    return kAlphabet[(36 - sum % 36) % 36];
}

bool isValid(const std::string& gstin)
{
    static const std::regex kPattern("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$");
    if (gstin.size() != 15 || !std::regex_match(gstin, kPattern))
        return false;
    // The pattern has already guaranteed two digits, which the std::stoi in isStateCode relies on.
    return isStateCode(gstin.substr(0, 2)) && checkCharacter(gstin.substr(0, 14)) == gstin[14];
}

}
