/*
 * Derives each value from a single 64-bit state that moves on with every draw, so a result depends
 * on the seed and on the draws made before it.
 */
#include "seed/SeedRandom.h"

std::uint64_t SeedRandom::next()
{
    // xorshift64*: small, fast and the same on every platform.
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    return m_state * 0x2545F4914F6CDD1DULL;
}

long long SeedRandom::between(long long low, long long high)
{
    // The range must hold at least one value: high = low - 1 gives a span of 0 and a division by
    // zero, as pick() would on an empty vector.
    const auto span = static_cast<std::uint64_t>(high - low + 1);
    return low + static_cast<long long>(next() % span);
}

bool SeedRandom::chance(int percent)
{
    // 0 is never true and 100 is always true.
    return between(1, 100) <= percent;
}

std::string SeedRandom::digits(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('0' + between(0, 9));
    return text;
}
