// SPDX-License-Identifier: GPL-3.0-or-later
// KeychainStore on Windows: the keys in the Credential Manager, as generic credentials named
// "Quillmere/<setting>", so they show up under Windows Credentials in the Control Panel.
#include "settings/keychain_store.h"

#include <QByteArray>
#include <windows.h>
// After windows.h, whose types it uses.
#include <wincred.h>

namespace qm {

namespace {

std::wstring targetName(const QString& service, const QString& name)
{
    return (service + QLatin1Char('/') + name).toStdWString();
}

QString lastError()
{
    return qt_error_string(int(GetLastError()));
}

} // namespace

KeychainStore::KeychainStore(QString service) : service_(std::move(service)) {}

QString KeychainStore::name() const
{
    return QStringLiteral("Windows 凭据管理器");
}

SecretStore::Read KeychainStore::read(const QString& name)
{
    const std::wstring target = targetName(service_, name);
    PCREDENTIALW credential = nullptr;
    Read result;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        const DWORD error = GetLastError();
        if (error == ERROR_NOT_FOUND) {
            result.status = Read::Missing;
            return result;
        }
        result.status = Read::Failed;
        result.error = qt_error_string(int(error));
        result.refused = error == ERROR_ACCESS_DENIED;
        return result;
    }
    result.status = Read::Found;
    result.value = QString::fromUtf8(reinterpret_cast<const char*>(credential->CredentialBlob),
                                     qsizetype(credential->CredentialBlobSize));
    // The copy Windows made of the secret is wiped before it is handed back.
    SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
    CredFree(credential);
    return result;
}

SecretStore::Change KeychainStore::write(const QString& name, const QString& value)
{
    QByteArray blob = value.toUtf8();
    if (blob.size() > CRED_MAX_CREDENTIAL_BLOB_SIZE) {
        return Change::failed(
            QStringLiteral("值太长（最多 %1 字节）").arg(CRED_MAX_CREDENTIAL_BLOB_SIZE));
    }
    std::wstring target = targetName(service_, name);
    std::wstring user = name.toStdWString();
    CREDENTIALW credential = {};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.UserName = user.data();
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
    credential.CredentialBlobSize = DWORD(blob.size());
    // This user on this machine only; never roamed to other machines with the profile.
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    const bool written = CredWriteW(&credential, 0);
    const Change change = written ? Change() : Change::failed(lastError());
    SecureZeroMemory(blob.data(), size_t(blob.size()));
    return change;
}

SecretStore::Change KeychainStore::remove(const QString& name)
{
    const std::wstring target = targetName(service_, name);
    if (CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0) || GetLastError() == ERROR_NOT_FOUND) {
        return {};
    }
    return Change::failed(lastError());
}

} // namespace qm
