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

    virtual ~SecretStore() = default;

    virtual Read read(const QString& name) = 0;
    // Empty text on success, else why it failed.
    virtual QString write(const QString& name, const QString& value) = 0;
    virtual QString remove(const QString& name) = 0;
};

} // namespace qm
