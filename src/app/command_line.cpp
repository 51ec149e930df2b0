// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include "app/cli_commands.h"
#include "app/console_attach.h"
#include "app/qt_plugins.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <vector>

namespace qm::app {

namespace {

// The first line alone is what scripts compare; the rest is what the GPL asks a program to say.
QString versionText(const QString& programFolder)
{
    return QStringLiteral(
               "quillmere %1\n"
               "Licence: GPL-3.0-or-later (GNU General Public License, version 3 or later).\n"
               "There is NO WARRANTY, to the extent permitted by law.\n"
               "The licence and the notices of the libraries it is built from: %2\n")
        .arg(QStringLiteral(QUILLMERE_VERSION),
             QDir::toNativeSeparators(noticesFile(programFolder)));
}

QString helpText()
{
    return QStringLiteral(
               "Usage: quillmere [PICTURE | --help | --version | apply ... | tools ...]\n"
               "图像美化 Quillmere %1: a desktop workbench that beautifies pictures through AI\n"
               "web services and local picture tools; the window opens with PICTURE chosen.\n"
               "\n"
               "  -h, --help     show this help and exit\n"
               "  -v, --version  show the version and exit\n"
               "  apply          run an effect on files (quillmere apply --help lists them)\n"
               "  tools          the local picture tools (quillmere tools --help)\n"
               "\n"
               "Settings file: %2 (QUILLMERE_CONFIG names another).\n"
               "Keys may live in the system's credential store instead, and QUILLMERE_<setting>\n"
               "variables override both; the README lists every setting.\n")
        .arg(QStringLiteral(QUILLMERE_VERSION), Settings::defaultPath());
}

} // namespace

QString noticesFile(const QString& programFolder)
{
#ifdef Q_OS_WIN
    return QDir(programFolder).filePath(QStringLiteral("THIRD-PARTY-NOTICES.txt"));
#else
    // Beside share/ as the icons are, so an unpacked or relocated package points at its own.
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/doc/quillmere/copyright"));
#endif
}

QString startPicture(const QStringList& arguments)
{
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        if (argument.isEmpty() || (!optionsEnded && argument.startsWith(QLatin1Char('-')))) {
            continue;
        }
        return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(argument)).absoluteFilePath());
    }
    return {};
}

std::optional<CommandLineAnswer> answerCommandLine(const QStringList& arguments,
                                                   const QString& programFolder)
{
    // Help first: someone asking for both wants to know how to use the program.
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        return CommandLineAnswer{helpText(), 0};
    }
    if (arguments.contains(QStringLiteral("--version")) ||
        arguments.contains(QStringLiteral("-v"))) {
        return CommandLineAnswer{versionText(programFolder), 0};
    }
    return std::nullopt;
}

std::optional<int> runCommandLine(int argc, char** argv)
{
    attachParentConsole();
    // The application object reads the arguments as the system gave them: on Windows from the
    // wide command line, since argv holds them in the ANSI code page, where a file name outside
    // it has already turned into question marks. It works on copies: the window's application,
    // made after this one is gone, gets argv untouched. No QApplication here: scripts run where
    // there is no display; the network and the credential store still want an application.
    std::vector<char*> copy(argv, argv + argc);
    copy.push_back(nullptr);
    int count = argc;
    QCoreApplication app(count, copy.data());
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!arguments.isEmpty() && isSubcommand(arguments.first())) {
        QCoreApplication::setApplicationName(QStringLiteral("Quillmere"));
        findQtPlugins();
        return runSubcommand(arguments);
    }
    const std::optional<CommandLineAnswer> answer =
        answerCommandLine(arguments, QCoreApplication::applicationDirPath());
    if (!answer) {
        return std::nullopt;
    }
    QTextStream(stdout) << answer->text;
    return answer->exitCode;
}

} // namespace qm::app
