// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/secret_store.h"

namespace qm {

// Entries under one service name, one entry per setting, so they show up in the desktop's own
// password manager as "Quillmere / API_KEYtx". Each call waits for the store, keeping the event
// loop running, because unlocking may ask the user. On Windows the entries are generic
// credentials in the Credential Manager (credential_manager_store.cpp); elsewhere QtKeychain
// reaches the Secret Service or the Keychain (keychain_store.cpp).
class KeychainStore : public SecretStore
{
public:
    explicit KeychainStore(QString service = QStringLiteral("Quillmere"));

    QString name() const override;
    Read read(const QString& name) override;
    Change write(const QString& name, const QString& value) override;
    Change remove(const QString& name) override;

private:
    QString service_;
};

} // namespace qm
