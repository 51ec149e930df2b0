#include "app/command_line.h"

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
        const std::optional<CommandLineAnswer> answer = answerCommandLine(c.arguments);
        if (!c.answer) {
            EXPECT_FALSE(answer.has_value());
            continue;
        }
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->exitCode, 0);
        if (QString::fromLatin1(c.answer) == QStringLiteral("version")) {
            EXPECT_EQ(answer->text, kVersionLine);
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

} // namespace
} // namespace qm::app
