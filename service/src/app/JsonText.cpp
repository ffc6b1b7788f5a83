/*
 * Appends one JSON object, member by member, to a string the caller owns, which must outlive the
 * writer. The constructor writes the opening brace, each member call goes through key() for the
 * comma and the name, and close() has to be called for the last brace, since destruction writes
 * nothing. The two static functions hold the rules for strings and numbers and work without an
 * open object.
 */
#include "app/JsonText.h"

#include <charconv>
#include <cmath>

JsonText::JsonText(std::string& out)
    : m_out(out)
{
    m_out += '{';
}

JsonText& JsonText::text(const char* name, std::string_view value)
{
    key(name);
    appendString(m_out, value);
    return *this;
}

JsonText& JsonText::number(const char* name, double value)
{
    key(name);
    appendNumber(m_out, value);
    return *this;
}

JsonText& JsonText::idText(const char* name, long long id)
{
    key(name);
    // The longest 64-bit id, -9223372036854775808, takes 20 characters, so to_chars cannot run out
    // of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
    m_out += '"';
    m_out.append(digits, end);
    m_out += '"';
    return *this;
}

JsonText& JsonText::json(const char* name, std::string_view jsonText)
{
    key(name);
    m_out += jsonText;
    return *this;
}

void JsonText::close()
{
    m_out += '}';
}

void JsonText::key(const char* name)
{
    if (!m_first)
        m_out += ',';
    m_first = false;
    m_out += '"';
    m_out += name;
    m_out += "\":";
}

namespace {

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0.
size_t utf8Length(std::string_view text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    // The range of the second byte excludes overlong forms, surrogates and
    // code points beyond U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 80 would be an overlong U+0000 and fails because its second byte is below A0; ED
        // A0 80 would be the surrogate U+D800 and fails for being above 9F.
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

}

// Bytes that are not UTF-8 become U+FFFD, as the JSON library writes them.
void JsonText::appendString(std::string& out, std::string_view value)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    size_t plain = 0; // start of the run of characters that need no escape
    for (size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x80) {
            if (const size_t length = utf8Length(value, i)) {
                // One less than the length, because the loop adds the last step itself.
                i += length - 1;
                continue;
            }
        } else if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        // Copies the run before this character in one append and starts the next run behind it. An
        // invalid byte is replaced alone, and the scan goes on at the byte after it.
        out.append(value.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c >= 0x80) {
                out += "\\ufffd";
                break;
            }
            // The control characters left here are below 0x20, so two hex digits are enough: 0x1F
            // ends in 1f.
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    out.append(value.data() + plain, value.size() - plain);
    out += '"';
}

void JsonText::appendNumber(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const std::string_view written(digits, static_cast<size_t>(end - digits));
    out += written;
    // to_chars writes 5.0 as "5", which becomes "5.0" here; "1e+20" already has its e and stays as
    // it is.
    if (written.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}
