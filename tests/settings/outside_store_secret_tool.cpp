// SPDX-License-Identifier: GPL-3.0-or-later
#include "outside_store.h"

#include <QProcess>

namespace qm::test {

// Runs secret-tool with the service as the "server" attribute and the name as "user". No entry, or
// a tool that cannot start, gives an empty string.
QString lookedUpFromOutside(const QString& service, const QString& name)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"),
                                               service, QStringLiteral("user"), name});
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

bool storeCanBeAbsent()
{
    return true;
}

} // namespace qm::test
