#pragma once

#include "core/ServiceResult.h"

#include <QObject>

namespace QKeychain {
class Job;
}

// The two tokens in the platform's protected credential store (Secret Service on Linux,
// Credential Manager on Windows). Any keychain failure means there is no protected store:
// the call fails with a text saying so, and nothing is ever written anywhere in the clear.
// Must be used on a thread with an event loop (the keychain jobs are asynchronous).
class CredentialService : public QObject {
    Q_OBJECT
public:
    static constexpr const char *noProtectedStore = "no protected store available";

    /** How long a keychain call may take before the store counts as unavailable. */
    static constexpr int answerTimeoutMs = 3000;

    explicit CredentialService(QString serviceName, QObject *parent = nullptr);

    /** Answers the secret, or null when the store holds none under that name. */
    void read(const QString &name, const ServiceReply &reply);
    void write(const QString &name, const QString &secret, const ServiceReply &reply);
    void remove(const QString &name, const ServiceReply &reply);

    /** Only the session's two tokens live here. */
    static bool isKnownName(const QString &name);

private:
    void run(QKeychain::Job *job, const std::function<void(QKeychain::Job *)> &finished);
    void whenStoreUsable(const std::function<void(bool usable)> &next);

    QString m_serviceName;
    int m_storeUsable = -1; // unknown until first needed
};
