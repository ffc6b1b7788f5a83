#pragma once
// A fixed-seed generator, so every seeded database holds the same data and
// a demo script or test can name a product or phone it knows.
#include <cstdint>
#include <string>
#include <vector>

class SeedRandom {
public:
    explicit SeedRandom(std::uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ULL) {}

    std::uint64_t next();
    long long between(long long low, long long high); // inclusive
    bool chance(int percent);
    std::string digits(int count);

    template <typename T>
    const T& pick(const std::vector<T>& items)
    {
        return items[static_cast<size_t>(between(0, static_cast<long long>(items.size()) - 1))];
    }

private:
    std::uint64_t m_state;
};
