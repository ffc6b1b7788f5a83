#pragma once
// A LIKE pattern that finds the text anywhere, with the text's own % and _
// taken literally. Use it with "LIKE ? ESCAPE '\'".
#include <string>

namespace LikePattern {

inline std::string containing(const std::string& text)
{
    std::string pattern = "%";
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

}
