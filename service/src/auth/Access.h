#pragma once
// What a route lets its caller do, and which roles may do it. The levels nest:
// whoever may bill may also read, and an organisation admin may do everything.
// Reviewing the day-end reports stands apart: an auditor may, a cashier may not.
#include <string>

enum class Access {
    // Sign-in and token renewal: no account yet.
    Public,
    // Sales, products, customers, settings and the caller's stores.
    Read,
    // Billing: sales, drafts, invoice numbers, devices, new customers and quick-added products.
    Bill,
    // Changing the organisation's settings.
    Administer,
    // Reading the day-end reports of the organisation's terminals: the
    // owner's and the auditor's, not the cashiers'. Outside the nesting.
    Review,
};

namespace RoleAccess {

// Roles are the accounts' `user_type`, compared without regard to case; a
// role not named here may use the public routes only.
bool allows(const std::string& role, Access access);
// The refusal a caller sees when the role does not allow the access.
std::string refusal(Access access);

}
