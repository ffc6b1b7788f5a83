#pragma once
// Reads of a workspace's products (one record per sellable variant) and an
// organisation's customers, as the records the terminal caches.
#include "store/Workspace.h"

#include <nlohmann/json.hpp>

#include <string>

class Database;
class UpdateStamps;

// How a page of records ended: whether another page follows, and the id of
// its last record, where the next page starts (0 for an empty page).
struct PageEnd {
    bool hasMore = false;
    long long lastId = 0;
};

// Where a page starts: after the record with id `afterId` (0 before the
// first), skipping `skip` further records (the older page-number paging).
struct PageStart {
    long long afterId = 0;
    long long skip = 0;
};

struct CatalogueDelta {
    std::string serverTime;
    nlohmann::json products = nlohmann::json::array();
    nlohmann::json customers = nlohmann::json::array();
};

struct CatalogueCounts {
    long long products = 0;
    long long customers = 0;
};

class CatalogueStore {
public:
    CatalogueStore(Database& db, UpdateStamps& stamps) : m_db(db), m_stamps(stamps) {}

    // Append one page of records to `out` as JSON array text, straight into
    // the answer. Pages follow the record ids, so pages never overlap.
    PageEnd appendProductPage(std::string& out, const Workspace& workspace, PageStart start, long long pageSize);
    PageEnd appendCustomerPage(std::string& out, const Workspace& workspace, PageStart start, long long pageSize);
    // Records whose last change is later than `since`. The server time is
    // stamped under the same lock that writers stamp under, so a change
    // missing from this answer is later than its server time.
    CatalogueDelta changesSince(const Workspace& workspace, const std::string& since);
    CatalogueCounts counts(const Workspace& workspace);

private:
    Database& m_db;
    UpdateStamps& m_stamps;
};
