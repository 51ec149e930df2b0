// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace qm {

// The system's credential store behind one door. The real one goes through QtKeychain (Secret
// Service, Keychain) or Windows' Credential Manager; tests put a map behind it.
class SecretStore
{
public:
    struct Read
    {
        enum Status { Found, Missing, Failed };
        Status status = Missing;
        QString value;
        QString error;        // why the store could not be used (Failed only)
        bool refused = false; // Failed because access was denied: a store exists but is locked
    };

    // What a write or a removal came to.
    struct Change
    {
        bool done = true;
        QString error; // why the store could not do it (not done only)
        static Change failed(const QString& why) { return {false, why}; }
    };

    virtual ~SecretStore() = default;

    // What a person knows this store by ("Windows 凭据管理器"), for the settings dialog.
    virtual QString name() const = 0;
    virtual Read read(const QString& name) = 0;
    virtual Change write(const QString& name, const QString& value) = 0;
    virtual Change remove(const QString& name) = 0;
};

} // namespace qm
