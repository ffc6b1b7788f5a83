#pragma once
// Writes JSON text straight into a string, for answers too large to build as
// trees of values first. Keys are constants of the calling code and are
// written as they are; values are escaped.
#include <string>
#include <string_view>

class JsonText {
public:
    // Opens an object at the end of `out`; close() ends it.
    explicit JsonText(std::string& out);

    JsonText& text(const char* key, std::string_view value);
    // Whole numbers carry ".0" and numbers that are not finite are null, as
    // the JSON library writes them, so either way the terminal reads the same.
    JsonText& number(const char* key, double value);
    // An id as text, as every id goes out.
    JsonText& idText(const char* key, long long id);
    // A value already written as JSON text.
    JsonText& json(const char* key, std::string_view jsonText);
    void close();

    static void appendString(std::string& out, std::string_view value);
    static void appendNumber(std::string& out, double value);

private:
    void key(const char* key);

    std::string& m_out;
    bool m_first = true;
};
