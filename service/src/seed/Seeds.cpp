#include "seed/Seeds.h"

#include "app/Clock.h"
#include "app/Settings.h"
#include "seed/DemoSeed.h"
#include "seed/ScaleSeed.h"
#include "seed/SeedWriter.h"

#include <stdexcept>

namespace Seeds {

bool apply(const std::string& name, Database& db, const PasswordHasher& hasher, const Settings& settings,
    const Clock& clock)
{
    SeedWriter writer(db, isoTime(clock.now()));
    if (writer.alreadyApplied(name))
        return false;
    if (name == DemoSeed::kName)
        DemoSeed::write(writer, hasher, settings.demoPassword);
    else if (name == ScaleSeed::kName)
        ScaleSeed::write(writer, hasher, settings.demoPassword);
    else
        throw std::invalid_argument("unknown seed " + name);
    writer.markApplied(name);
    writer.commit();
    return true;
}

}
