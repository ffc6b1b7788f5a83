#include "core/CredentialService.h"

#include <qt6keychain/keychain.h>

namespace {

const QString probeName = QStringLiteral("tavorin_store_probe");

ServiceResult noStore()
{
    return ServiceResult::failure(QString::fromLatin1(CredentialService::noProtectedStore));
}

} // namespace

CredentialService::CredentialService(QString serviceName, QObject *parent)
    : QObject(parent)
    , m_serviceName(std::move(serviceName))
{
}

bool CredentialService::isKnownName(const QString &name)
{
    return name == QLatin1String("tavorin_access_token") || name == QLatin1String("tavorin_refresh_token");
}

void CredentialService::whenStoreUsable(const std::function<void(bool)> &next)
{
    // A locked or missing keyring answers "entry not found" to reads just like a working store
    // without the entry, so usability is settled once by writing and deleting a probe entry.
    if (m_storeUsable >= 0)
        return next(m_storeUsable == 1);
    auto *probe = new QKeychain::WritePasswordJob(m_serviceName, this);
    probe->setKey(probeName);
    probe->setTextData(QStringLiteral("probe"));
    probe->setInsecureFallback(false);
    connect(probe, &QKeychain::Job::finished, this, [this, next](QKeychain::Job *job) {
        m_storeUsable = job->error() == QKeychain::NoError ? 1 : 0;
        if (m_storeUsable == 1) {
            auto *cleanup = new QKeychain::DeletePasswordJob(m_serviceName, this);
            cleanup->setKey(probeName);
            cleanup->start();
        }
        next(m_storeUsable == 1);
    });
    probe->start();
}

void CredentialService::read(const QString &name, const ServiceReply &reply)
{
    auto *job = new QKeychain::ReadPasswordJob(m_serviceName, this);
    job->setKey(name);
    connect(job, &QKeychain::Job::finished, this, [this, reply](QKeychain::Job *finished) {
        auto *readJob = static_cast<QKeychain::ReadPasswordJob *>(finished);
        if (readJob->error() == QKeychain::NoError)
            return reply(ServiceResult::success(readJob->textData()));
        if (readJob->error() != QKeychain::EntryNotFound)
            return reply(noStore());
        whenStoreUsable([reply](bool usable) {
            reply(usable ? ServiceResult::success(QJsonValue(QJsonValue::Null)) : noStore());
        });
    });
    job->start();
}

void CredentialService::write(const QString &name, const QString &secret, const ServiceReply &reply)
{
    auto *job = new QKeychain::WritePasswordJob(m_serviceName, this);
    job->setKey(name);
    job->setTextData(secret);
    job->setInsecureFallback(false); // never a clear-text file as a fallback
    connect(job, &QKeychain::Job::finished, this, [reply](QKeychain::Job *finished) {
        reply(finished->error() == QKeychain::NoError ? ServiceResult::success() : noStore());
    });
    job->start();
}

void CredentialService::remove(const QString &name, const ServiceReply &reply)
{
    auto *job = new QKeychain::DeletePasswordJob(m_serviceName, this);
    job->setKey(name);
    connect(job, &QKeychain::Job::finished, this, [reply](QKeychain::Job *finished) {
        const bool gone = finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound;
        reply(gone ? ServiceResult::success() : noStore());
    });
    job->start();
}
