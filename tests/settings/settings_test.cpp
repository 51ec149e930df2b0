// SPDX-License-Identifier: GPL-3.0-or-later
#include "failures/failure.h"
#include "settings/settings.h"
#include "support/test_workbench.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm {
namespace {

// The settings file is the user's own: on Windows in %LOCALAPPDATA% (per user, kept on this
// machine, guarded by the profile's access list), elsewhere in the XDG configuration folder.
TEST(Settings, TheFileLivesInTheUsersOwnConfigurationFolder)
{
    // The environment belongs to the whole process, so the variable is saved here, unset while the
    // default path is worked out, and put back at the end for later tests.
    const QByteArray savedConfig = qgetenv("QUILLMERE_CONFIG");
    qunsetenv("QUILLMERE_CONFIG");
#ifdef Q_OS_WIN
    const QString base = qEnvironmentVariable("LOCALAPPDATA");
    ASSERT_FALSE(base.isEmpty());
#else
    // A temporary folder stands in for the configuration folder, so the expected path is known and
    // does not depend on the user's real one.
    QTemporaryDir home;
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const QString base = home.path();
#endif
    // Both sides get forward slashes and a cleaned path before they are compared, so a base of
    // C:\Users\a gives C:/Users/a/quillmere/quillmere.ini however the separators were written.
    const QString expected = QDir::cleanPath(QDir::fromNativeSeparators(base) +
                                             QStringLiteral("/quillmere/quillmere.ini"));
    EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(Settings::defaultPath()))
                  .compare(expected, Qt::CaseInsensitive),
              0)
        << Settings::defaultPath().toStdString();
#ifndef Q_OS_WIN
    // qgetenv gives a null array for an unset variable but a non-null empty one for a variable set
    // to nothing; isNull() keeps the two apart, so each is restored as it was.
    if (savedXdg.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", savedXdg);
    }
#endif
    if (!savedConfig.isNull()) {
        qputenv("QUILLMERE_CONFIG", savedConfig);
    }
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
    // One Settings object serves all rows, so values from earlier rows stay in it; that does no
    // harm because each check asks about the row's own field. Names other than bdhost and wxpage
    // fall through to API_KEYtx, so a row for another setting needs its own branch.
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
    // An assertion that ends the test, because the lines below index messages[0].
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

TEST(Settings, AKeyEnteredThroughTheOfferedDialogLetsTheOperationGoOn)
{
    test::TestWorkbench t;
    t.settings.API_KEYsx.clear();
    t.settings.SECRET_KEYsx.clear();
    // "去设置", then the person fills in only the first key: the second still stops it.
    t.desktop.onOfferSettings = [&t](const QString& name) {
        if (name == u"API_KEYsx") {
            t.settings.API_KEYsx = QStringLiteral("typed1");
            return true;
        }
        return false;
    };
    // API_KEYsx is offered first, gets filled and returns true, so checking moves on to
    // SECRET_KEYsx; false there ends the operation. Hence two offers, in this order.
    EXPECT_THROW(t.wb->requireCredentials(CredentialSet::Handwriting), Failure);
    EXPECT_EQ(t.desktop.offeredSettings,
              (QStringList{QStringLiteral("API_KEYsx"), QStringLiteral("SECRET_KEYsx")}));

    // API_KEYsx still holds "typed1" from the first attempt, so only the second key is left to ask
    // for and the handler need not look at the name.
    t.desktop.onOfferSettings = [&t](const QString&) {
        t.settings.SECRET_KEYsx = QStringLiteral("typed2");
        return true;
    };
    EXPECT_NO_THROW(t.wb->requireCredentials(CredentialSet::Handwriting));
    // Saved but still malformed: the operation ends.
    t.settings.bdhost = QStringLiteral("ftp://x");
    // Returning true without changing anything shows that the value is checked again after the
    // dialog, and that a setting still wrong ends in Failure instead of endless offers.
    t.desktop.onOfferSettings = [](const QString&) { return true; };
    EXPECT_THROW(t.wb->requireSettings({QStringLiteral("bdhost")}), Failure);
}

// A request's silence limit goes to the network stack in milliseconds: 4294968 s once wrapped to
// 0.7 s. Out of range is refused, never quietly replaced.
TEST(Settings, TheTimeoutIsAWholeNumberOfSecondsFromOneToAnHour)
{
    // Spaces around the number are allowed and empty text means the default of 60 without
    // complaint. Refused rows also read 60. The wrap came from 4294968 * 1000 = 4294968000 ms,
    // which is 704 more than 2^32.
    const struct
    {
        const char* text;
        int seconds;
        bool refused;
    } cases[] = {
        {"", 60, false},           {"1", 1, false},    {" 3600 ", 3600, false},
        {"4294968", 60, true},     {"3601", 60, true}, {"0", 60, true},
        {"-5", 60, true},          {"abc", 60, true},  {"2.5", 60, true},
        {"99999999999", 60, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Settings s;
        s.set(QStringLiteral("timeout_seconds"), QString::fromLatin1(c.text));
        EXPECT_EQ(s.timeout_seconds, c.seconds);
        // The seconds alone cannot show a refusal, since 60 is also the default, so the refused
        // text has to survive set() for settingProblem to report it.
        const QString problem = settingProblem(s, QStringLiteral("timeout_seconds"));
        EXPECT_EQ(!problem.isEmpty(), c.refused) << problem.toStdString();
        if (c.refused) {
            EXPECT_TRUE(problem.contains(QStringLiteral("3600")));
            // The message quotes what was entered, next to the upper limit of 3600, so the person
            // can recognise the mistake.
            EXPECT_TRUE(problem.contains(QString::fromLatin1(c.text).trimmed()));
        }
    }
}

} // namespace
} // namespace qm
