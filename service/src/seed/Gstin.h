#pragma once
// Identifiers of Indian retail that seeds make up: GSTINs with a valid check
// character and EAN-13 barcodes under India's GS1 prefix 890.
#include <string>

namespace Gstin {
// state code (2 digits) + PAN (10 characters) + entity number (1 character) -> 15 characters.
std::string make(const std::string& stateCode, const std::string& pan, char entity);
char checkCharacter(const std::string& first14);
}

namespace Ean13 {
// `serial` is spread over the 9 digits after "890".
std::string make(long long serial);
}
