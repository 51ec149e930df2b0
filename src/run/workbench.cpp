// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/workbench.h"

#include "failures/failure.h"
#include "settings/secret_mask.h"

#include <cstdio>
#include <exception>

namespace qm {

// UTF-8 on every system: a pipe or a file gets the same bytes everywhere, where a Windows
// system's ANSI code page would turn the Chinese into question marks. A console the program
// attaches to on Windows is switched to UTF-8 as well (console_attach_windows.cpp).
void Console::out(const QString& line)
{
    std::fputs((withoutSecrets(line, masking) + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void Console::err(const QString& line)
{
    std::fputs((withoutSecrets(line, masking) + QLatin1Char('\n')).toUtf8().constData(), stderr);
    std::fflush(stderr);
}

void RunContext::requireSettings(const QStringList& names) const
{
    for (const QString& name : names) {
        const QString problem = settingProblem(settings, name);
        if (!problem.isEmpty()) {
            throw Failure::refusedSetting(name, problem, settings.filePath);
        }
    }
}

void RunContext::requireCredentials(CredentialSet set) const
{
    requireSettings({settings.apiKeyName(set), settings.secretKeyName(set)});
}

void Workbench::requireSettings(const QStringList& names)
{
    for (const QString& name : names) {
        const QString problem = settingProblem(settings, name);
        if (problem.isEmpty()) {
            continue;
        }
        // Names the setting and the file, never its value: the value may be a secret.
        const QString text =
            QStringLiteral("设置 %1 %2。\n请按“去设置”填写（地址也可以写在设置文件中：\n%3）")
                .arg(name, problem, settings.filePath);
        // Fixed in the dialog, the operation goes on as if it had been set from the start.
        if (desktop.offerSettings(QStringLiteral("提示"), text, name) &&
            settingProblem(settings, name).isEmpty()) {
            continue;
        }
        throw Failure::refusedSetting(name, problem, settings.filePath);
    }
}

void Workbench::requireCredentials(CredentialSet set)
{
    requireSettings({settings.apiKeyName(set), settings.secretKeyName(set)});
}

void runShowingBoxes(Workbench& wb, const std::function<void()>& run)
{
    std::exception_ptr thrown;
    try {
        run();
    } catch (...) {
        thrown = std::current_exception();
    }
    showBoxes(wb.desktop, wb.outcome);
    if (thrown) {
        std::rethrow_exception(thrown);
    }
}

} // namespace qm
