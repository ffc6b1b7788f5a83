/*
 * Builds GSTINs and EAN-13 barcodes by appending a computed check character to a body of fixed
 * length.
 */
#include "seed/Gstin.h"

#include "app/GstinCheck.h"

#include <cstdio>

namespace Gstin {

char checkCharacter(const std::string& first14)
{
    return GstinCheck::checkCharacter(first14);
}

std::string make(const std::string& stateCode, const std::string& pan, char entity)
{
    const std::string first14 = stateCode + pan + entity + 'Z';
    return first14 + checkCharacter(first14);
}

}

namespace Ean13 {

std::string make(long long serial)
{
    char body[16];
    // The modulo keeps nine digits, so serials a billion apart give the same barcode.
    std::snprintf(body, sizeof body, "890%09lld", serial % 1000000000LL);
    // Serial 700000 gives 890000700000, sum 8 + 27 + 7 = 42, check digit 8; the outer % 10 turns a
    // 10 into 0.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (body[i] - '0') * (i % 2 == 0 ? 1 : 3);
    const int check = (10 - sum % 10) % 10;
    return std::string(body) + static_cast<char>('0' + check);
}

}
