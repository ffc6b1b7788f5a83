#pragma once
// Applies a named seed ("demo" or "scale") once per database: applying it
// again to a database that holds it changes nothing.
#include <string>

class Clock;
class Database;
class PasswordHasher;
struct Settings;

namespace Seeds {

// True when the seed, or a part added to it later, was written now; false
// when the database already had all of it.
bool apply(const std::string& name, Database& db, const PasswordHasher& hasher, const Settings& settings,
    const Clock& clock);

}
