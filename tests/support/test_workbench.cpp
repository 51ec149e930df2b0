// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_workbench.h"

#include <QFile>
#include <gtest/gtest.h>

namespace qm::test {

Settings testSettings(const QString& baseUrl)
{
    Settings s;
    s.bdhost = baseUrl;
    s.kthost = baseUrl;
    s.wxpage = baseUrl + QStringLiteral("/wenxin/page");
    // 24 and 32 characters, letters and digits, one pair per set.
    s.API_KEYtx = QStringLiteral("txApiKey0000000000000000");
    s.SECRET_KEYtx = QStringLiteral("txSecretKey000000000000000000000");
    s.API_KEYsx = QStringLiteral("sxApiKey0000000000000000");
    s.SECRET_KEYsx = QStringLiteral("sxSecretKey000000000000000000000");
    s.API_KEYdw = QStringLiteral("dwApiKey0000000000000000");
    s.SECRET_KEYdw = QStringLiteral("dwSecretKey000000000000000000000");
    s.API_KEY = QStringLiteral("aiApiKey0000000000000000");
    s.SECRET_KEY = QStringLiteral("aiSecretKey000000000000000000000");
    s.API_KEYwx = QStringLiteral("wxAccessKey000000000000000000000");
    s.SECRET_KEYwx = QStringLiteral("wxSecretKey000000000000000000000");
    s.API_KEYkt = QStringLiteral("ktApiKey0000000000000000");
    s.timeout_seconds = 5;
    s.authhost = s.tokenAddress(CredentialSet::Effects);
    s.filePath = QStringLiteral("/tmp/quillmere-test.ini");
    return s;
}

TestWorkbench::TestWorkbench(const QString& baseUrl)
    : settings(testSettings(baseUrl)), http(std::chrono::seconds(settings.timeout_seconds))
{
    wb = std::make_unique<Workbench>(
        Workbench{desktop, settings, http, entries, console, {}, {}, {}});
}

QString TestWorkbench::writeFile(const QString& name, const QByteArray& bytes) const
{
    const QString p = path(name);
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write test file " << p.toStdString();
    }
    return p;
}

} // namespace qm::test
