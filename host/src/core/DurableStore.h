#pragma once

#include "core/ServiceResult.h"
#include "core/SqlService.h"

// Per-user key/value values that must survive a crash the moment they are written (the
// session, the workspace, the device id). The web view's own storage commits lazily, so the
// interface keeps a durable copy here and restores from it at start.
class DurableStore {
public:
    explicit DurableStore(const QString &dataDirectory);

    /** Opens the file, creating it and its table on a first start; later calls do nothing. */
    ServiceResult ensureOpen();
    /** Answers every stored value as a map from key to text. */
    ServiceResult readAll();
    ServiceResult write(const QString &key, const QString &value);
    ServiceResult remove(const QString &key);

private:
    SqlService m_sql;
    bool m_open = false;
};
