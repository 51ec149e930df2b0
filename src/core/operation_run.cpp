// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/operation_run.h"

#include "engine/engine_choice.h"
#include "failures/failure.h"
#include "settings/setting_words.h"

namespace qm::core {

namespace {

// Gives the first name, in the operation's own order, that settingProblem objects to. An empty
// result means nothing is in the way, which is how both settleSettings and askOperation read it.
QString firstProblem(const Settings& settings, const QStringList& names)
{
    for (const QString& name : names) {
        if (!settingProblem(settings, name).isEmpty()) {
            return name;
        }
    }
    return {};
}

// Offers the settings while something is missing, naming the keys to get and where they come
// from; the settings' own names go under the details. True when the platform can be used now;
// false when the person chose the local form instead.
bool settleSettings(Workbench& wb, const Operation& operation)
{
    const QString& label = operation.label;
    const QStringList& needed = operation.settings;
    // Each pass either leaves by return or throw, or goes on with this name's problem gone, so the
    // same setting is not offered twice in a row. With two settings missing, the person gets a
    // second offer naming the next one.
    for (QString name = firstProblem(wb.settings, needed); !name.isEmpty();
         name = firstProblem(wb.settings, needed)) {
        const QString text = needSentence(label, neededSettings(wb.settings, needed));
        const QString details = needDetails(wb.settings, needed);
        if (operation.local) {
            const SettingsOffer answer =
                wb.desktop.offerSettingsOrLocal(QStringLiteral("提示"), text, name, details);
            if (answer == SettingsOffer::Local) {
                return false;
            }
            // An answer of Saved is not enough by itself: the setting is checked again, and one
            // that still has a problem ends the run as a failure instead of asking once more.
            if (answer != SettingsOffer::Saved || !settingProblem(wb.settings, name).isEmpty()) {
                throw Failure::settingsNeeded(label, neededSettings(wb.settings, needed));
            }
        } else if (!wb.desktop.offerSettings(QStringLiteral("提示"), text, name, details) ||
                   !settingProblem(wb.settings, name).isEmpty()) {
            throw Failure::settingsNeeded(label, neededSettings(wb.settings, needed));
        }
    }
    return true;
}

// Only for an operation that has a local form, since the optional is dereferenced without a check.
Asks localAsksOf(const Operation& operation)
{
    return engine::localAsks(*operation.local, localNameFormat(operation.nameFormat));
}

} // namespace

bool askOperation(Workbench& wb, const Operation& operation, const Answerer& answer)
{
    // Answers left from an earlier run must not reach this one, and the form goes back to its
    // default.
    wb.request = {};
    if (operation.settings.isEmpty()) {
        return answer(wb, operation.asks);
    }
    const std::optional<engine::EngineMode> mode = engine::engineMode(wb.settings.engine);
    if (!mode) {
        throw Failure::refusedSetting(
            QStringLiteral("engine"),
            QStringLiteral("只能是 auto、cloud 或 local，现在是“%1”").arg(wb.settings.engine),
            wb.settings.filePath);
    }
    const bool hasLocal = operation.local.has_value();
    const bool ready = firstProblem(wb.settings, operation.settings).isEmpty();
    // The order matters: settleSettings, which may show a dialog, is reached only when the choice
    // was not local and a setting is missing. Its false comes only from an operation with a local
    // form, so localAsksOf has one to read.
    if (engine::chooseEngine(*mode, ready, hasLocal) == engine::Engine::Local ||
        (!ready && !settleSettings(wb, operation))) {
        // doOperation picks its branch from this value alone, without repeating the engine choice.
        wb.request.form = Form::Local;
        return answer(wb, localAsksOf(operation));
    }
    return answer(wb, operation.asks);
}

void doOperation(RunContext& wb, const Operation& operation)
{
    if (wb.request.form == Form::Local) {
        wb.outcome.engine = EngineUsed::Local;
        engine::runLocal(wb, *operation.local, operation.label);
        return;
    }
    // An operation that needs no settings leaves outcome.engine as it was and gets no closing line
    // here.
    if (operation.settings.isEmpty()) {
        operation.run(wb);
        return;
    }
    wb.outcome.engine = EngineUsed::Cloud;
    operation.run(wb);
    // A guard that ended the run has said why; it is no "完成".
    if (operation.local && !wb.outcome.refused) {
        wb.sink.status(QStringLiteral("完成：%1（AI 开放平台处理）").arg(operation.label));
    }
}

// Neither the engine setting nor the needed settings are checked here, so a platform form starts
// even with a setting missing.
void runForm(Workbench& wb, const Operation& operation, Form form, const Answerer& answer)
{
    wb.request = {};
    wb.request.form = form;
    runShowingBoxes(wb, [&] {
        if (answer(wb, form == Form::Local ? localAsksOf(operation) : operation.asks)) {
            doOperation(wb, operation);
        }
    });
}

void runOperation(Workbench& wb, const Operation& operation, const Answerer& answer)
{
    runShowingBoxes(wb, [&] {
        if (!askOperation(wb, operation, answer)) {
            return;
        }
        // windowRun gets the whole Workbench, desktop included, while doOperation takes it as a
        // RunContext.
        if (operation.windowRun) {
            operation.windowRun(wb);
        } else {
            doOperation(wb, operation);
        }
    });
}

void addHandlers(HandlerTable& table)
{
    for (const Operation& operation : operations()) {
        if (operation.run || operation.local || operation.windowRun) {
            // The lambda keeps a reference to the list's element, so the list behind operations()
            // must outlive the table and not be changed afterwards.
            table.insert(operation.handler,
                         [&operation](Workbench& wb) { runOperation(wb, operation); });
        }
    }
}

} // namespace qm::core
