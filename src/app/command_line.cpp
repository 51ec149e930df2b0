#include "app/command_line.h"

#include "app/cli_commands.h"
#include "app/console_attach.h"
#include "workbench/settings.h"

#include <QCoreApplication>
#include <QTextStream>

namespace qm::app {

namespace {

QString versionLine()
{
    return QStringLiteral("quillmere %1\n").arg(QStringLiteral(QUILLMERE_VERSION));
}

QString helpText()
{
    return QStringLiteral(
               "Usage: quillmere [--help | --version | apply ... | tools ...]\n"
               "图像美化 Quillmere %1: a desktop workbench that beautifies pictures through AI\n"
               "web services and local picture tools.\n"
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

std::optional<CommandLineAnswer> answerCommandLine(const QStringList& arguments)
{
    // Help first: someone asking for both wants to know how to use the program.
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        return CommandLineAnswer{helpText(), 0};
    }
    if (arguments.contains(QStringLiteral("--version")) ||
        arguments.contains(QStringLiteral("-v"))) {
        return CommandLineAnswer{versionLine(), 0};
    }
    return std::nullopt;
}

std::optional<int> runCommandLine(int argc, char** argv)
{
    attachParentConsole();
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (!arguments.isEmpty() && isSubcommand(arguments.first())) {
        // No QApplication: scripts run where there is no display. The network and the
        // credential store still want an event loop's application object.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Quillmere"));
        return runSubcommand(arguments);
    }
    const std::optional<CommandLineAnswer> answer = answerCommandLine(arguments);
    if (!answer) {
        return std::nullopt;
    }
    QTextStream(stdout) << answer->text;
    return answer->exitCode;
}

} // namespace qm::app
