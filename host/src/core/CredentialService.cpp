#include "core/CredentialService.h"

#include <qt6keychain/keychain.h>

#include <QTimer>

#include <memory>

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

void CredentialService::run(QKeychain::Job *job, const std::function<void(QKeychain::Job *)> &finished)
{
    // A keyring that is locked may answer only after an unlock prompt that nobody sees; a
    // call that has not answered in time counts as "no protected store", and so does every
    // later call of this run, so the interface is never left waiting at start.
    if (m_storeUsable == 0) {
        job->deleteLater();
        return finished(nullptr);
    }
    auto answered = std::make_shared<bool>(false);
    auto *timer = new QTimer(job);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, answered, finished] {
        if (*answered)
            return;
        *answered = true;
        m_storeUsable = 0;
        finished(nullptr);
    });
    connect(job, &QKeychain::Job::finished, this, [answered, finished](QKeychain::Job *done) {
        if (*answered)
            return;
        *answered = true;
        finished(done);
    });
    timer->start(answerTimeoutMs);
    job->start();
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
    run(probe, [this, next](QKeychain::Job *job) {
        m_storeUsable = job && job->error() == QKeychain::NoError ? 1 : 0;
        if (m_storeUsable == 1) {
            auto *cleanup = new QKeychain::DeletePasswordJob(m_serviceName, this);
            cleanup->setKey(probeName);
            cleanup->start();
        }
        next(m_storeUsable == 1);
    });
}

void CredentialService::read(const QString &name, const ServiceReply &reply)
{
    auto *job = new QKeychain::ReadPasswordJob(m_serviceName, this);
    job->setKey(name);
    run(job, [this, reply](QKeychain::Job *finished) {
        auto *readJob = static_cast<QKeychain::ReadPasswordJob *>(finished);
        if (!readJob)
            return reply(noStore());
        if (readJob->error() == QKeychain::NoError)
            return reply(ServiceResult::success(readJob->textData()));
        if (readJob->error() != QKeychain::EntryNotFound)
            return reply(noStore());
        whenStoreUsable([reply](bool usable) {
            reply(usable ? ServiceResult::success(QJsonValue(QJsonValue::Null)) : noStore());
        });
    });
}

void CredentialService::write(const QString &name, const QString &secret, const ServiceReply &reply)
{
    auto *job = new QKeychain::WritePasswordJob(m_serviceName, this);
    job->setKey(name);
    job->setTextData(secret);
    job->setInsecureFallback(false); // never a clear-text file as a fallback
    run(job, [reply](QKeychain::Job *finished) {
        reply(finished && finished->error() == QKeychain::NoError ? ServiceResult::success() : noStore());
    });
}

void CredentialService::remove(const QString &name, const ServiceReply &reply)
{
    auto *job = new QKeychain::DeletePasswordJob(m_serviceName, this);
    job->setKey(name);
    run(job, [reply](QKeychain::Job *finished) {
        const bool gone = finished
            && (finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound);
        reply(gone ? ServiceResult::success() : noStore());
    });
}
