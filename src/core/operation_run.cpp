// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/operation_run.h"

#include "engine/engine_choice.h"
#include "workbench/failure.h"

namespace qm::core {

namespace {

QString firstProblem(const Settings& settings, const QStringList& names)
{
    for (const QString& name : names) {
        if (!settingProblem(settings, name).isEmpty()) {
            return name;
        }
    }
    return {};
}

// One sentence: what the button needs and which setting is missing, never a value.
QString needsPlatformText(const Settings& settings, const Operation& operation, const QString& name)
{
    return QStringLiteral("“%1”要用%2的服务，可是设置 %3 %4，请按“去设置”填写。")
        .arg(operation.label, operation.platform.service, name, settingProblem(settings, name));
}

Failure missingSetting(const Settings& settings, const QString& name)
{
    return Failure(QStringLiteral("设置 %1 %2（%3）")
                       .arg(name, settingProblem(settings, name), settings.filePath));
}

// Offers the settings for each missing one in turn. True when the platform can be used now;
// false when the person chose the local form instead.
bool settleSettings(Workbench& wb, const Operation& operation)
{
    const QStringList& needed = operation.platform.settings;
    for (QString name = firstProblem(wb.settings, needed); !name.isEmpty();
         name = firstProblem(wb.settings, needed)) {
        const QString text = needsPlatformText(wb.settings, operation, name);
        if (operation.local) {
            const SettingsOffer answer =
                wb.desktop.offerSettingsOrLocal(QStringLiteral("提示"), text, name);
            if (answer == SettingsOffer::Local) {
                return false;
            }
            if (answer != SettingsOffer::Saved || !settingProblem(wb.settings, name).isEmpty()) {
                throw missingSetting(wb.settings, name);
            }
        } else if (!wb.desktop.offerSettings(QStringLiteral("提示"), text, name) ||
                   !settingProblem(wb.settings, name).isEmpty()) {
            throw missingSetting(wb.settings, name);
        }
    }
    return true;
}

void runLocally(Workbench& wb, const Operation& operation)
{
    engine::runLocal(wb, *operation.local, operation.label, localNameFormat(operation.nameFormat));
}

} // namespace

void runOperation(Workbench& wb, const Operation& operation)
{
    if (operation.platform.settings.isEmpty()) {
        operation.run(wb);
        return;
    }
    const std::optional<engine::EngineMode> mode = engine::engineMode(wb.settings.engine);
    if (!mode) {
        throw Failure(QStringLiteral("设置 engine 只能是 auto、cloud 或 local，现在是“%1”（%2）")
                          .arg(wb.settings.engine, wb.settings.filePath));
    }
    const bool hasLocal = operation.local.has_value();
    const bool ready = firstProblem(wb.settings, operation.platform.settings).isEmpty();
    if (engine::chooseEngine(*mode, ready, hasLocal) == engine::Engine::Local) {
        runLocally(wb, operation);
        return;
    }
    if (!ready && !settleSettings(wb, operation)) {
        runLocally(wb, operation);
        return;
    }
    operation.run(wb);
    if (hasLocal) {
        wb.desktop.status(QStringLiteral("完成：%1（AI 开放平台处理）").arg(operation.label));
    }
}

void addHandlers(HandlerTable& table)
{
    for (const Operation& operation : operations()) {
        if (operation.run || operation.local) {
            table.insert(operation.handler,
                         [&operation](Workbench& wb) { runOperation(wb, operation); });
        }
    }
}

} // namespace qm::core
