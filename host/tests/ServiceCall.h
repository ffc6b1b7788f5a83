#pragma once

#include "core/ServiceResult.h"

#include <QEventLoop>
#include <QTimer>

// Calls an asynchronous service operation and spins the event loop until it answers
// (or ten seconds pass, which fails the call).
inline ServiceResult waitForReply(const std::function<void(const ServiceReply &)> &operation)
{
    ServiceResult result = ServiceResult::failure(QStringLiteral("no answer within ten seconds"));
    bool answered = false;
    QEventLoop loop;
    operation([&](const ServiceResult &r) {
        result = r;
        answered = true;
        loop.quit();
    });
    if (!answered) {
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return result;
}
