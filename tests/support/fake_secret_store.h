// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/secret_store.h"

#include <QHash>
#include <QSet>

namespace qm::test {

// A credential store in memory, able to be missing, locked, or to refuse single writes.
class FakeSecretStore : public SecretStore
{
public:
    enum class Mode { Available, Absent, Locked };
    Mode mode = Mode::Available;
    QHash<QString, QString> entries;
    QSet<QString> failingWrites;
    int writes = 0;
    // The system's own words when the store is absent, as the real store reports them.
    QString absentError = QStringLiteral("no secret service on the bus");

    QString name() const override { return QStringLiteral("Secret Service"); }
    Read read(const QString& name) override
    {
        if (mode != Mode::Available) {
            return failure();
        }
        Read r;
        r.status = entries.contains(name) ? Read::Found : Read::Missing;
        r.value = entries.value(name);
        return r;
    }
    Change write(const QString& name, const QString& value) override
    {
        ++writes;
        if (mode != Mode::Available) {
            return Change::failed(failure().error);
        }
        if (failingWrites.contains(name)) {
            return Change::failed(QStringLiteral("the store is full"));
        }
        entries.insert(name, value);
        return {};
    }
    Change remove(const QString& name) override
    {
        if (mode != Mode::Available) {
            return Change::failed(failure().error);
        }
        entries.remove(name);
        return {};
    }

private:
    Read failure() const
    {
        Read r;
        r.status = Read::Failed;
        r.refused = mode == Mode::Locked;
        r.error = r.refused ? QStringLiteral("the user dismissed the unlock prompt") : absentError;
        return r;
    }
};

} // namespace qm::test
