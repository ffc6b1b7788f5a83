#pragma once

#include <QJsonValue>
#include <QString>

#include <functional>

// What a host service answers for one operation: a JSON value, or an error text for the
// interface. Exceptions never cross the bridge; every failure ends up here as text.
struct ServiceResult {
    bool ok = false;
    QJsonValue value;
    QString error;

    static ServiceResult success(const QJsonValue &value = QJsonValue()) { return {true, value, {}}; }
    static ServiceResult failure(const QString &error) { return {false, {}, error}; }
};

using ServiceReply = std::function<void(const ServiceResult &)>;
