// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <gtest/gtest.h>

namespace qm::app {
namespace {

// The value in full on every system: qputenv's bytes are taken in the ANSI code page on Windows,
// which has no Chinese under most locales.
void putEnvironment(const char* name, const QString& value)
{
#ifdef Q_OS_WIN
    _wputenv_s(QString::fromLatin1(name).toStdWString().c_str(), value.toStdWString().c_str());
#else
    qputenv(name, value.toUtf8());
#endif
}

const QString kVersionLine = QStringLiteral("quillmere " QM_PROJECT_VERSION "\n");
const QString kProgramFolder = QStringLiteral("/opt/图像美化/bin");

struct Case
{
    const char* name;
    QStringList arguments;
    const char* answer; // "version", "help", or nullptr when the window should start
};

TEST(CommandLine, AnswersHelpAndVersionAndLeavesTheRestToQt)
{
    // Outside the user's home: the help names this file, and nothing may be created.
    const QString config = QStringLiteral("/nowhere/配置/quillmere.ini");
    const bool wasSet = qEnvironmentVariableIsSet("QUILLMERE_CONFIG");
    const QString saved = qEnvironmentVariable("QUILLMERE_CONFIG");
    putEnvironment("QUILLMERE_CONFIG", config);

    const Case cases[] = {
        {"no arguments", {}, nullptr},
        {"Qt's own options", {"-platform", "offscreen", "-style", "Fusion"}, nullptr},
        {"a picture path", {"/tmp/--version.png"}, nullptr},
        {"long version", {"--version"}, "version"},
        {"short version", {"-v"}, "version"},
        {"version after Qt's option", {"-platform", "offscreen", "--version"}, "version"},
        {"long help", {"--help"}, "help"},
        {"short help", {"-h"}, "help"},
        {"help wins over version", {"--version", "--help"}, "help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CommandLineAnswer> answer =
            answerCommandLine(c.arguments, kProgramFolder);
        if (!c.answer) {
            EXPECT_FALSE(answer.has_value());
            continue;
        }
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->exitCode, 0);
        if (QString::fromLatin1(c.answer) == QStringLiteral("version")) {
            // Scripts read the first line; the licence and the notices follow it.
            EXPECT_TRUE(answer->text.startsWith(kVersionLine)) << answer->text.toStdString();
            EXPECT_TRUE(answer->text.contains(QStringLiteral("GPL-3.0-or-later")));
            EXPECT_TRUE(
                answer->text.contains(QDir::toNativeSeparators(noticesFile(kProgramFolder))))
                << answer->text.toStdString();
        } else {
            EXPECT_TRUE(answer->text.startsWith(QStringLiteral("Usage: quillmere")));
            EXPECT_TRUE(answer->text.contains(QStringLiteral("Settings file: ") + config))
                << answer->text.toStdString();
            EXPECT_TRUE(answer->text.contains(QStringLiteral("--version")));
            EXPECT_LE(answer->text.count(QLatin1Char('\n')), 12) << "a few lines, not a manual";
        }
    }

    if (wasSet) {
        putEnvironment("QUILLMERE_CONFIG", saved);
    } else {
        qunsetenv("QUILLMERE_CONFIG");
    }
}

TEST(CommandLine, NoticesLieWhereThePackageInstallsThem)
{
#ifdef Q_OS_WIN
    EXPECT_EQ(
        noticesFile(QStringLiteral("C:/Users/a/AppData/Local/Programs/Quillmere")),
        QStringLiteral("C:/Users/a/AppData/Local/Programs/Quillmere/THIRD-PARTY-NOTICES.txt"));
#else
    EXPECT_EQ(noticesFile(QStringLiteral("/usr/bin")),
              QStringLiteral("/usr/share/doc/quillmere/copyright"));
    // An unpacked package points at its own copy.
    EXPECT_EQ(noticesFile(QStringLiteral("/tmp/root/usr/bin")),
              QStringLiteral("/tmp/root/usr/share/doc/quillmere/copyright"));
#endif
}

TEST(CommandLine, StartPictureIsTheFirstArgumentThatIsNoOption)
{
    const QString here = QDir::currentPath();
    struct PictureCase
    {
        const char* name;
        QStringList arguments;
        QString picture;
    };
    const PictureCase cases[] = {
        {"nothing", {}, {}},
        {"an absolute path", {"/pics/猫.png"}, QFileInfo("/pics/猫.png").absoluteFilePath()},
        {"a relative path becomes absolute", {"猫 1.jpg"}, here + "/猫 1.jpg"},
        {"a file named apply, given as ./apply", {"./apply"}, here + "/apply"},
        {"a file named like an option, after --", {"--", "-v.png"}, here + "/-v.png"},
        {"an unknown option is no picture", {"--fullscreen"}, {}},
        {"the first of two", {"a.png", "b.png"}, here + "/a.png"},
        {"after an unknown option", {"--fullscreen", "a.bmp"}, here + "/a.bmp"},
        {"an empty argument is no picture", {""}, {}},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(startPicture(c.arguments), c.picture);
    }
#ifdef Q_OS_WIN
    // As Explorer passes it: backslashes, and a drive.
    EXPECT_EQ(startPicture({QStringLiteral("C:\\图片\\猫.png")}), QStringLiteral("C:/图片/猫.png"));
#endif
}

} // namespace
} // namespace qm::app
