#include "support/test_workbench.h"
#include "workbench/failure.h"
#include "workbench/settings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(Settings, MissingFileBecomesAnOwnerOnlyTemplateWithEveryKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/quillmere.ini"));
    const Settings s = Settings::load(path);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser);
    QSettings ini(path, QSettings::IniFormat);
    for (const QString& name : settingNames()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(ini.contains(name));
        EXPECT_TRUE(ini.value(name).toString().isEmpty());
    }
    EXPECT_EQ(s.timeout_seconds, 60);
    EXPECT_EQ(s.filePath, QFileInfo(path).absoluteFilePath());
}

TEST(Settings, ReadsEveryKeyAndDerivesTheTokenAddress)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("q.ini"));
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("bdhost"), QStringLiteral("https://aip.example.com"));
        ini.setValue(QStringLiteral("API_KEYtx"), QStringLiteral("abc"));
        ini.setValue(QStringLiteral("SECRET_KEYtx"), QStringLiteral("def"));
        ini.setValue(QStringLiteral("API_KEYkt"), QStringLiteral("kt1"));
        ini.setValue(QStringLiteral("timeout_seconds"), QStringLiteral("7"));
    }
    const Settings s = Settings::load(path);
    EXPECT_EQ(s.authhost, QStringLiteral("https://aip.example.com/oauth/2.0/token?grant_type="
                                         "client_credentials&client_id=abc&client_secret=def"));
    EXPECT_EQ(s.API_KEYkt, QStringLiteral("kt1"));
    EXPECT_EQ(s.timeout_seconds, 7);
}

TEST(Settings, AddressesAndKeysAreCheckedBeforeUse)
{
    Settings s = test::testSettings(QStringLiteral("https://aip.example.com"));
    const struct
    {
        const char* name;
        const char* value;
        bool ok;
    } cases[] = {
        {"bdhost", "https://aip.example.com", true},
        {"bdhost", "http://127.0.0.1:8080", true},
        {"bdhost", "http://localhost:8080", true},
        {"bdhost", "http://[::1]:8080", true},
        {"bdhost", "http://aip.example.com", false},
        {"bdhost", "ftp://aip.example.com", false},
        {"bdhost", "https://aip.example.com/", false},
        {"bdhost", "aip.example.com", false},
        {"bdhost", "", false},
        {"wxpage", "https://example.com/page", true},
        {"wxpage", "http://example.com/page", false},
        {"API_KEYtx", "abcDEF123", true},
        {"API_KEYtx", "abc&client_id=x", false},
        {"API_KEYtx", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        if (QLatin1String(c.name) == QLatin1String("bdhost")) {
            s.bdhost = QString::fromUtf8(c.value);
        } else if (QLatin1String(c.name) == QLatin1String("wxpage")) {
            s.wxpage = QString::fromUtf8(c.value);
        } else {
            s.API_KEYtx = QString::fromUtf8(c.value);
        }
        EXPECT_EQ(settingProblem(s, QString::fromUtf8(c.name)).isEmpty(), c.ok);
    }
}

TEST(Settings, AMissingCredentialStopsWithAMessageNamingItAndTheFile)
{
    test::TestWorkbench t;
    t.settings.SECRET_KEYsx.clear();
    EXPECT_THROW(t.wb->requireCredentials(CredentialSet::Handwriting), Failure);
    ASSERT_EQ(t.desktop.messages.size(), 1u);
    EXPECT_TRUE(t.desktop.messages[0].text.contains(QStringLiteral("SECRET_KEYsx")));
    EXPECT_TRUE(t.desktop.messages[0].text.contains(t.settings.filePath));

    t.settings.bdhost = QStringLiteral("http://aip.example.com");
    EXPECT_THROW(t.wb->requireSettings({QStringLiteral("bdhost")}), Failure);
    EXPECT_TRUE(t.desktop.messages.back().text.contains(QStringLiteral("https://")));
    // The value of a key never appears in what the user is shown.
    t.settings.API_KEYtx = QStringLiteral("sec&ret");
    EXPECT_THROW(t.wb->requireCredentials(CredentialSet::Effects), Failure);
    EXPECT_FALSE(t.desktop.messages.back().text.contains(QStringLiteral("sec&ret")));
}

} // namespace
} // namespace qm
