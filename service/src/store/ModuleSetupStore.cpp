/*
 * Answers a module's setup by laying the stored JSON object over built-in defaults, under the
 * database lock.
 */
#include "store/ModuleSetupStore.h"

#include "db/Database.h"
#include "db/Statement.h"

using nlohmann::json;

json ModuleSetupStore::setup(long long orgId, const std::string& moduleCode)
{
    json setup = {
        { "blueprint", { { "systemFields", json::array() }, { "customFields", json::array() } } },
        { "globalDefaults", { { "defaultUnits", json::array() } } },
        { "preferences", json::object() },
    };
    {
        auto guard = m_db.lock();
        Statement query(m_db, "SELECT setup FROM module_setups WHERE org_id = ? AND module_code = ?");
        query.bind(1, orgId).bind(2, moduleCode);
        if (query.step()) {
            const json stored = json::parse(query.text(0), nullptr, false);
            // Malformed text parses to a discarded value, not an object, so the defaults stand.
            // The merge is shallow: a stored "blueprint" replaces the default one whole.
            if (stored.is_object())
                setup.update(stored);
        }
    }
    setup["moduleCode"] = moduleCode;
    return setup;
}
