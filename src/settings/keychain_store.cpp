// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/keychain_store.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace qm {

namespace {

// Never the library's plain-text fallback: when there is no store the caller says so to the user
// and keeps the secrets in the owner-only settings file instead.
void prepare(QKeychain::Job& job, const QString& name)
{
    // The jobs are locals of read, write and remove, so they must not delete themselves on
    // finishing; the callers also still read the error and data afterwards.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(name);
}

// Blocks its caller in a nested event loop until the job reports finished. Other events are
// handled meanwhile, so code elsewhere on this thread can run before the call returns.
void runToEnd(QKeychain::Job& job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

// Decides between Refused and Absent in Configuration::readStore: a denial keeps secrets out of
// the settings file, while any other failure, such as no backend, lets them go there.
bool isRefusal(QKeychain::Error error)
{
    return error == QKeychain::AccessDenied || error == QKeychain::AccessDeniedByUser;
}

} // namespace

KeychainStore::KeychainStore(QString service) : service_(std::move(service)) {}

QString KeychainStore::name() const
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("macOS 钥匙串");
#else
    return QStringLiteral("Secret Service");
#endif
}

SecretStore::Read KeychainStore::read(const QString& name)
{
    QKeychain::ReadPasswordJob job(service_);
    prepare(job, name);
    runToEnd(job);
    Read result;
    switch (job.error()) {
    case QKeychain::NoError:
        result.status = Read::Found;
        result.value = job.textData();
        break;
    // Kept apart from a failure because readStore goes on to the next name after Missing, but
    // drops everything read so far after Failed.
    case QKeychain::EntryNotFound:
        result.status = Read::Missing;
        break;
    default:
        result.status = Read::Failed;
        result.error = job.errorString();
        result.refused = isRefusal(job.error());
        break;
    }
    return result;
}

SecretStore::Change KeychainStore::write(const QString& name, const QString& value)
{
    QKeychain::WritePasswordJob job(service_);
    prepare(job, name);
    job.setTextData(value);
    runToEnd(job);
    return job.error() == QKeychain::NoError ? Change() : Change::failed(job.errorString());
}

SecretStore::Change KeychainStore::remove(const QString& name)
{
    QKeychain::DeletePasswordJob job(service_);
    prepare(job, name);
    runToEnd(job);
    // An entry that was never there counts as removed, so clearing an unset key succeeds.
    const bool gone = job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
    return gone ? Change() : Change::failed(job.errorString());
}

} // namespace qm
