#pragma once
// Applies a named seed ("demo" or "scale") once per database: applying it
// again to a database that holds it changes nothing.
#include <string>

class Clock;
class Database;
class PasswordHasher;
struct Settings;

namespace Seeds {

// True when the seed was written now, false when the database already had it.
bool apply(const std::string& name, Database& db, const PasswordHasher& hasher, const Settings& settings,
    const Clock& clock);

}
