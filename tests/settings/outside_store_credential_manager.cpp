// SPDX-License-Identifier: GPL-3.0-or-later
#include "outside_store.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <wincred.h>

namespace qm::test {

// As the Credential Manager lists it: a generic credential "<service>/<name>" for the user.
QString lookedUpFromOutside(const QString& service, const QString& name)
{
    const std::wstring target = (service + QLatin1Char('/') + name).toStdWString();
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        return {};
    }
    const QString value =
        QString::fromUtf8(reinterpret_cast<const char*>(credential->CredentialBlob),
                          qsizetype(credential->CredentialBlobSize));
    const bool userIsTheSetting = QString::fromWCharArray(credential->UserName) == name;
    CredFree(credential);
    return userIsTheSetting ? value : QStringLiteral("<entry under another user name>");
}

bool storeCanBeAbsent()
{
    return false;
}

} // namespace qm::test
