#pragma once
// The GST registration number: 2-digit state code, PAN, entity character,
// "Z" and a mod-36 check character over the first fourteen. A number that
// fails here was mistyped: no registration carries it.
#include <string>

namespace GstinCheck {

char checkCharacter(const std::string& first14);

// Upper-case, 15 characters, a known state code, the pattern and the check
// character all right.
bool isValid(const std::string& gstin);

}
