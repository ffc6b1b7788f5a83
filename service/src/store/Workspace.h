#pragma once
// A store of an organisation and one module unlocked for it: the scope of
// products, invoice numbers and sales.
#include <string>

struct Workspace {
    long long orgId = 0;
    long long storeId = 0;
    std::string moduleCode; // upper case
};
