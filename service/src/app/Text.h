/*
 * Trims text or changes its case and returns the result, leaving the caller's string as it was.
 */
#pragma once
// Small text helpers shared by routes and seeds (ASCII only: codes, e-mails).
#include <algorithm>
#include <cctype>
#include <string>

namespace Text {

inline std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Without this check, blank text would make substr start at npos and throw.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

inline std::string upperCased(std::string text)
{
    // The lambda takes unsigned char because toupper is undefined for most negative values, which
    // a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

inline std::string lowerCased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}
