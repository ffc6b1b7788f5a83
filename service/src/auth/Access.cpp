/*
 * Decides from a fixed table which access levels a role has, and words the refusal for each level.
 */
#include "auth/Access.h"

#include "app/Text.h"

namespace {

// Role names must be lower case here, since only the caller's role is lowered before comparing.
struct RoleRow {
    const char* role;
    Access highest;
    bool reviews;
};

// An auditor checks the books and changes nothing; a cashier bills; the
// organisation's admin also keeps its settings.
constexpr RoleRow kRoles[] = {
    { "auditor", Access::Read, true },
    { "org_user", Access::Bill, false },
    { "org_admin", Access::Administer, true },
};

}

namespace RoleAccess {

bool allows(const std::string& role, Access access)
{
    if (access == Access::Public)
        return true;
    const std::string lowered = Text::lowerCased(role);
    for (const RoleRow& row : kRoles) {
        // The nested levels compare by their order in the enum: org_user stops at Bill, so Read
        // passes and Administer does not. Review is numbered above Administer, so it needs its own
        // flag or even an admin would fail.
        if (lowered == row.role)
            return access == Access::Review ? row.reviews : static_cast<int>(access) <= static_cast<int>(row.highest);
    }
    return false;
}

std::string refusal(Access access)
{
    switch (access) {
    case Access::Public:
    case Access::Read:
        return "Your account's role has no access to the billing service.";
    case Access::Bill:
        return "Your account may only read: billing needs an org user or org admin account.";
    case Access::Administer:
        return "Only an organisation admin can change the organisation's settings.";
    case Access::Review:
        return "Only an organisation admin or an auditor can see the day-end reports.";
    }
    return "Forbidden";
}

}
