/*
 * Applies a named seed in one SeedWriter transaction and records its name, so that the next call
 * skips it. For the demo seed three further parts follow, each with its own mark; they come after
 * the main seed because they look up the organisations it creates. If a step throws, the writer's
 * destructor rolls back rows and marks together.
 */
#include "seed/Seeds.h"

#include "app/Clock.h"
#include "app/Settings.h"
#include "db/Database.h"
#include "seed/DemoBilling.h"
#include "seed/DemoLooseGoods.h"
#include "seed/DemoSeed.h"
#include "seed/DemoUpi.h"
#include "seed/ScaleSeed.h"
#include "seed/SeedWriter.h"
#include "store/SuggestOrder.h"

#include <stdexcept>

namespace Seeds {

bool apply(const std::string& name, Database& db, const PasswordHasher& hasher, const Settings& settings,
    const Clock& clock)
{
    // Checked before the writer takes any lock. The names of the later parts, such as "demo-upi",
    // are refused too.
    if (name != DemoSeed::kName && name != ScaleSeed::kName)
        throw std::invalid_argument("unknown seed " + name);
    SeedWriter writer(db, isoTime(clock.now()));
    bool wrote = false;
    if (!writer.alreadyApplied(name)) {
        if (name == DemoSeed::kName)
            DemoSeed::write(writer, hasher, settings.demoPassword);
        else
            ScaleSeed::write(writer, hasher, settings.demoPassword);
        writer.markApplied(name);
        wrote = true;
    }
    // Added after the demo seed first shipped: a demo database seeded by an
    // earlier build gains it too.
    if (name == DemoSeed::kName && !writer.alreadyApplied(DemoBilling::kName)) {
        DemoBilling::write(writer);
        writer.markApplied(DemoBilling::kName);
        wrote = true;
    }
    if (name == DemoSeed::kName && !writer.alreadyApplied(DemoLooseGoods::kName)) {
        DemoLooseGoods::write(writer);
        writer.markApplied(DemoLooseGoods::kName);
        wrote = true;
    }
    if (name == DemoSeed::kName && !writer.alreadyApplied(DemoUpi::kName)) {
        DemoUpi::write(writer);
        writer.markApplied(DemoUpi::kName);
        wrote = true;
    }
    // With nothing written, the writer simply goes out of scope without a commit.
    if (wrote) {
        writer.commit();
        SuggestOrder::keep(db);
        db.refreshPlannerStatistics();
    }
    return wrote;
}

}
