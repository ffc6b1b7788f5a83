// Measures how long the local billing service takes to answer a product and
// a customer suggestion on the scale workspace (100,000 products, 20,000
// customers), over HTTP as the billing screen asks while the cashier scans or
// types: median and 95th percentile for each kind of text, each kind on its
// own line (a pooled figure would let a dear kind hide among cheap ones).
//
// The texts are drawn at random from the workspace's own rows, seeded (the
// seed is printed; TAVORIN_BENCH_SEED repeats a run): a word is drawn by
// drawing a product and then one of its words, so each word comes up as often
// as it occurs in the names, brands and categories; two-letter starts of such
// words, texts inside a word, runs of a name's words, barcodes and parts of
// them, and texts that find nothing. Customers likewise by name and phone.
#include "ScaleBench.h"

#include "db/Database.h"
#include "db/Statement.h"
#include "seed/SeedRandom.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using Milliseconds = std::chrono::duration<double, std::milli>;

namespace {

// The characters of a UTF-8 text, each as its bytes.
using Characters = std::vector<std::string>;

Characters characters(const std::string& text)
{
    Characters list;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80 && !list.empty())
            list.back() += c;
        else
            list.emplace_back(1, c);
    }
    return list;
}

std::string joined(const Characters& list, size_t from, size_t count)
{
    std::string text;
    for (size_t i = from; i < from + count && i < list.size(); ++i)
        text += list[i];
    return text;
}

bool isLetter(const std::string& character)
{
    const unsigned char first = static_cast<unsigned char>(character[0]);
    return first >= 0x80 || std::isalpha(first);
}

bool isWordCharacter(const std::string& character)
{
    return isLetter(character) || std::isdigit(static_cast<unsigned char>(character[0]));
}

// The words of a text as a cashier would type one: three characters or more, a letter among them.
std::vector<Characters> wordsOf(const std::string& text)
{
    std::vector<Characters> words;
    Characters word;
    const auto close = [&] {
        if (word.size() >= 3 && std::any_of(word.begin(), word.end(), isLetter))
            words.push_back(word);
        word.clear();
    };
    for (const std::string& character : characters(text)) {
        if (isWordCharacter(character))
            word.push_back(character);
        else
            close();
    }
    close();
    return words;
}

// A name's words split at spaces, as typed: a product number ("#4521") is no word of the name.
std::vector<std::string> nameWords(const std::string& name)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < name.size()) {
        const size_t end = std::min(name.find(' ', at), name.size());
        if (end > at && name[at] != '#')
            words.push_back(name.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

std::string lowerCased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

struct Kind {
    std::string name;
    std::string path;
    std::vector<std::string> texts;
    // Checks an answer; empty when it is right.
    std::function<std::string(const std::string& text, const nlohmann::json& data)> check;
};

class TextDraw {
public:
    explicit TextDraw(std::uint64_t seed) : m_random(seed) { }

    std::string pick(const std::vector<std::string>& list) { return m_random.pick(list); }
    size_t between(size_t low, size_t high)
    {
        return static_cast<size_t>(m_random.between(static_cast<long long>(low), static_cast<long long>(high)));
    }
    Characters word(const std::vector<std::vector<Characters>>& wordLists)
    {
        return m_random.pick(m_random.pick(wordLists));
    }
    Characters longWord(const std::vector<std::vector<Characters>>& wordLists)
    {
        for (;;) {
            Characters drawn = word(wordLists);
            if (drawn.size() >= 5)
                return drawn;
        }
    }
    std::string inside(const Characters& drawn)
    {
        const size_t length = between(3, std::min<size_t>(5, drawn.size() - 1));
        return joined(drawn, between(1, drawn.size() - length), length);
    }
    std::string run(const std::vector<std::vector<std::string>>& names)
    {
        const std::vector<std::string>& words = m_random.pick(names);
        const size_t from = between(0, words.size() - 2);
        const size_t count = between(2, std::min<size_t>(3, words.size() - from));
        std::string text;
        for (size_t i = from; i < from + count; ++i)
            text += (text.empty() ? "" : " ") + words[i];
        return text;
    }
    std::string part(const std::string& digits, size_t shortest, size_t longest)
    {
        const size_t length = between(shortest, std::min(longest, digits.size() - 1));
        return digits.substr(between(0, digits.size() - length), length);
    }
    // Four to six consonants found nowhere in the haystack (lower-cased).
    std::string nothing(const std::string& haystack)
    {
        static const std::string letters = "bcdfghjklmnpqrstvwxz";
        for (;;) {
            std::string text;
            for (size_t i = between(4, 6); i > 0; --i)
                text += letters[between(0, letters.size() - 1)];
            if (haystack.find(text) == std::string::npos)
                return text;
        }
    }

private:
    SeedRandom m_random;
};

std::uint64_t benchSeed()
{
    const char* given = std::getenv("TAVORIN_BENCH_SEED");
    if (given && *given) {
        const long long seed = std::atoll(given);
        if (seed > 0)
            return static_cast<std::uint64_t>(seed);
    }
    return std::random_device {}() % 2147483647u + 1;
}

// Rows of one query of the seeded workspace, read directly from its database.
template <typename Each>
void readRows(Database& db, const char* sql, Each each)
{
    auto guard = db.lock();
    Statement rows(db, sql);
    while (rows.step())
        each(rows);
}

// What texts are drawn from: the words of each row, the names of two words or
// more, the codes (barcodes, phones) and everything lower-cased, to check that
// a text finds nothing.
struct Rows {
    std::vector<std::vector<Characters>> wordLists;
    std::vector<std::vector<std::string>> names;
    std::vector<std::string> codes;
    std::string haystack;

    void add(const std::string& name, const std::string& searched)
    {
        std::vector<Characters> words = wordsOf(searched);
        if (!words.empty())
            wordLists.push_back(std::move(words));
        std::vector<std::string> typed = nameWords(name);
        if (typed.size() >= 2)
            names.push_back(std::move(typed));
        haystack += lowerCased(searched) + '\1';
    }
    void addCode(const std::string& code)
    {
        haystack += code + '\1';
        if (code.size() >= 8 && std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isdigit(c); }))
            codes.push_back(code);
    }
};

// The labels of one list's kinds.
struct KindNames {
    std::string prefix;
    std::string word;
    std::string severalWords;
    std::string code;
    // The record's field that holds the code: an exact code comes first.
    std::string codeField;
};

std::vector<Kind> kindsOf(const Rows& rows, const KindNames& names, const std::string& path, TextDraw& draw, size_t perKind)
{
    if (rows.wordLists.empty() || rows.names.empty() || rows.codes.empty())
        throw std::runtime_error("the seeded workspace has no " + names.prefix + " rows to draw texts from");
    const auto drawn = [&](const std::function<std::string()>& make) {
        std::vector<std::string> texts;
        for (size_t i = 0; i < perKind; ++i)
            texts.push_back(make());
        return texts;
    };
    const auto any = [](const std::string&, const nlohmann::json&) { return std::string(); };
    const auto exactFirst = [field = names.codeField](const std::string& text, const nlohmann::json& data) {
        return !data.empty() && data[0][field] == text ? std::string() : "an exact " + field + " did not come first: " + text;
    };
    const auto nothingFound = [](const std::string& text, const nlohmann::json& data) {
        return data.empty() ? std::string() : "a text found something it should not: " + text;
    };
    const std::string& p = names.prefix;
    return {
        { p + " " + names.word, path, drawn([&] { return joined(draw.word(rows.wordLists), 0, 99); }), any },
        { p + " two letters", path, drawn([&] { return joined(draw.word(rows.wordLists), 0, 2); }), any },
        { p + " inside a word", path, drawn([&] { return draw.inside(draw.longWord(rows.wordLists)); }), any },
        { p + " " + names.severalWords, path, drawn([&] { return draw.run(rows.names); }), any },
        { p + " " + names.code, path, drawn([&] { return draw.pick(rows.codes); }), exactFirst },
        { p + " part of a " + names.code, path, drawn([&] { return draw.part(draw.pick(rows.codes), 4, 9); }), any },
        { p + " no match", path, drawn([&] { return draw.nothing(rows.haystack); }), nothingFound },
    };
}

std::vector<Kind> productKinds(Database& db, TextDraw& draw, size_t perKind)
{
    Rows rows;
    readRows(db, "SELECT name, brand, category FROM products ORDER BY id", [&](Statement& row) {
        rows.add(row.text(0), row.text(0) + " " + row.text(1) + " " + row.text(2));
    });
    readRows(db, "SELECT barcode FROM product_variants ORDER BY id", [&](Statement& row) { rows.addCode(row.text(0)); });
    return kindsOf(rows, { "product", "common word", "several words", "barcode", "barcode" },
        "/api/universal/products/suggest?query=", draw, perKind);
}

std::vector<Kind> customerKinds(Database& db, TextDraw& draw, size_t perKind)
{
    Rows rows;
    readRows(db, "SELECT name, phone FROM customers ORDER BY id", [&](Statement& row) {
        rows.add(row.text(0), row.text(0));
        rows.addCode(row.text(1));
    });
    return kindsOf(rows, { "customer", "name word", "full name", "phone", "phone" }, "/api/customers?search=", draw, perKind);
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const size_t index = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void measure(size_t perKind)
{
    ScaleBench bench("tavorin-suggest-bench");
    std::printf("scale seed written in %.2f s\n", bench.seedSeconds());
    const std::uint64_t seed = benchSeed();
    std::printf("text seed: %llu (TAVORIN_BENCH_SEED=%llu repeats these texts)\n", static_cast<unsigned long long>(seed),
        static_cast<unsigned long long>(seed));
    TextDraw draw(seed);
    std::vector<Kind> kinds = productKinds(bench.database(), draw, perKind);
    for (Kind& kind : customerKinds(bench.database(), draw, perKind))
        kinds.push_back(std::move(kind));

    // The kinds take turns, so that a slow spell of a loaded machine falls on all of them alike.
    std::vector<std::vector<double>> latencies(kinds.size());
    for (size_t i = 0; i < perKind; ++i) {
        for (size_t k = 0; k < kinds.size(); ++k) {
            const std::string& text = kinds[k].texts[i];
            const std::string path = kinds[k].path + httplib::detail::encode_query_param(text);
            const auto started = std::chrono::steady_clock::now();
            const auto reply = bench.client().Get(path, bench.headers());
            latencies[k].push_back(Milliseconds(std::chrono::steady_clock::now() - started).count());
            if (!reply || reply->status != 200)
                throw std::runtime_error("suggest failed: " + path);
            const std::string fault = kinds[k].check(text, nlohmann::json::parse(reply->body)["data"]);
            if (!fault.empty())
                throw std::runtime_error(fault);
        }
    }
    std::printf("%zu texts\n", perKind * kinds.size());
    for (size_t k = 0; k < kinds.size(); ++k) {
        // The slowest text of the kind, to look into.
        const size_t slowest = static_cast<size_t>(
            std::max_element(latencies[k].begin(), latencies[k].end()) - latencies[k].begin());
        std::printf("%-26s %5zu queries  median %7.2f ms  p95 %7.2f ms  max %7.2f ms (%s)\n", kinds[k].name.c_str(),
            latencies[k].size(), percentile(latencies[k], 0.5), percentile(latencies[k], 0.95),
            latencies[k][slowest], nlohmann::json(kinds[k].texts[slowest]).dump().c_str());
    }
    if (const char* textsFile = std::getenv("TAVORIN_BENCH_TEXTS")) {
        // Every text with its time, one a line, for a closer look.
        std::FILE* out = std::fopen(textsFile, "w");
        for (size_t k = 0; out && k < kinds.size(); ++k)
            for (size_t i = 0; i < perKind; ++i)
                std::fprintf(out, "%s\t%s\t%.2f\n", kinds[k].name.c_str(), kinds[k].texts[i].c_str(), latencies[k][i]);
        if (out)
            std::fclose(out);
    }
}

}

int main(int argc, char** argv)
{
    try {
        measure(static_cast<size_t>(argc > 1 ? std::max(30, std::atoi(argv[1])) : 100));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
