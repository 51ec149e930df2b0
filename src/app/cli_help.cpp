// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's help, made from the catalogue: what is declared there is what is offered.
#include "app/cli_commands.h"
#include "core/catalogue.h"

#include <algorithm>

namespace qm::app {

namespace {

// " [--strength N] [--region X1,Y1,X2,Y2]": every option that fills entries.
QString entryOptionsUsage()
{
    QString usage;
    for (const core::EntryOption& option : core::entryOptions()) {
        usage += QStringLiteral(" [--%1 %2]").arg(option.name, option.value);
    }
    return usage;
}

} // namespace

QString applyHelp()
{
    QString text =
        QStringLiteral(
            "Usage: quillmere apply EFFECT FILE... [-o FOLDER] [--engine auto|cloud|local]\n"
            "                       [--enlarge quality|fast|plain]\n"
            "                      ") +
        entryOptionsUsage() +
        QStringLiteral(
            "\n"
            "\n"
            "Runs an effect on each FILE and writes the result beside it (or into FOLDER) under "
            "the\n"
            "name the window suggests, starting with FILE's stem; an existing file is never\n"
            "replaced. One line per file; exit status 0 only when every file succeeded.\n"
            "\n"
            "  -o, --output FOLDER  where results go\n"
            "  --engine E           auto (local when the platform's keys are missing), cloud, "
            "local;\n"
            "                       default: the settings file's engine\n"
            "  --enlarge HOW        how enlarge runs locally: quality (the network, the default),\n"
            "                       fast (a smaller network) or plain (Lanczos and sharpening);\n"
            "                       default: the settings file's enlarge\n");
    for (const core::EntryOption& option : core::entryOptions()) {
        text += QStringLiteral("  %1 %2\n")
                    .arg((QStringLiteral("--") + option.name + QLatin1Char(' ') + option.value)
                             .leftJustified(20),
                         option.help);
    }
    text += QStringLiteral("\nEffects (handler name or alias), with the engines each has:\n");
    for (const core::Operation& effect : core::operations()) {
        if (effect.cliName.isEmpty()) {
            continue;
        }
        text += QStringLiteral("  %1 %2 %3 %4\n")
                    .arg(effect.cliName.leftJustified(12), effect.handler.leftJustified(17),
                         (effect.local ? QStringLiteral("local, cloud") : QStringLiteral("cloud"))
                             .leftJustified(13),
                         effect.label);
    }
    return text;
}

// Made from the catalogue's tools: their words, operands and one line each.
QString toolsHelp()
{
    QStringList usages;
    QString lines;
    for (const core::Operation& tool : core::operations()) {
        if (tool.toolName.isEmpty()) {
            continue;
        }
        QStringList words{tool.toolName};
        for (const Entry entry : tool.reads) {
            words << core::toolOperand(entry);
        }
        const bool picture = tool.toolInput == core::ToolInput::Picture;
        words << (picture ? QStringLiteral("FILE") : QStringLiteral("FOLDER"));
        const bool asksFolder = std::any_of(tool.asks.begin(), tool.asks.end(), [](const Ask& a) {
            return a.kind == Ask::Kind::Folder;
        });
        if (picture && asksFolder) {
            words << QStringLiteral("[-o FOLDER]");
        }
        usages << QStringLiteral("quillmere tools ") + words.join(QLatin1Char(' '));
        lines += QStringLiteral("  %1 %2\n").arg(tool.toolName.leftJustified(9), tool.cliHelp);
    }
    return QStringLiteral("Usage: ") + usages.join(QStringLiteral("\n       ")) +
           QStringLiteral("\n\n") + lines +
           QStringLiteral(
               "\nEach runs as its button does in the window; an existing file is never replaced. "
               "One line\nper file written; exit status 0 only when every file succeeded.\n");
}

} // namespace qm::app
