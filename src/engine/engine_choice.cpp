// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/engine_choice.h"

#include "engine/local_engine.h"
#include "workbench/failure.h"
#include "workbench/setting_words.h"

namespace qm::engine {

namespace {

struct PlatformUse
{
    const char* handler;
    QStringList settings;
};

QStringList keysOf(CredentialSet set)
{
    Settings names;
    return {QStringLiteral("bdhost"), names.apiKeyName(set), names.secretKeyName(set)};
}

const QList<PlatformUse>& platformUses()
{
    const QStringList effects = keysOf(CredentialSet::Effects);
    static const QList<PlatformUse> uses = {
        {"HeibaiTXShangse", effects},
        {"Tx2warm", effects},
        {"Tx2wave", effects},
        {"Tx2lavender", effects},
        {"Tx2mononoke", effects},
        {"Tx2scream", effects},
        {"Tx2gothic", effects},
        {"Tx2pencil_heibai", effects},
        {"Tx2cartoon", effects},
        {"Tx2RXdmh", effects},
        {"quwu", effects},
        {"qudiwen", effects},
        {"Wusunfangda", effects},
        {"LashenXiufu", effects},
        {"QinxiduZQ", effects},
        {"SecaiZQ", effects},
        {"quzao", effects},
        {"zdy_style", effects},
        {"quyubetter", effects},
        {"quchushouxie", keysOf(CredentialSet::Handwriting)},
        {"quchushouxiemany", keysOf(CredentialSet::Handwriting)},
        {"shadongwu", keysOf(CredentialSet::Recognition)},
        {"shazhiwu", keysOf(CredentialSet::Recognition)},
        {"AIgetImage2", keysOf(CredentialSet::Painting)},
        {"AIgetImage2advv", keysOf(CredentialSet::Painting)},
        {"AIgetImage",
         {QStringLiteral("bdhost"), QStringLiteral("wxpage"), QStringLiteral("API_KEYwx"),
          QStringLiteral("SECRET_KEYwx")}},
        {"sgkoutu", {QStringLiteral("kthost"), QStringLiteral("API_KEYkt")}},
    };
    return uses;
}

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
bool settleSettings(Workbench& wb, const QString& label, const QStringList& needed,
                    bool hasLocalForm)
{
    for (QString name = firstProblem(wb.settings, needed); !name.isEmpty();
         name = firstProblem(wb.settings, needed)) {
        const QString text = needSentence(wb.settings, label, needed);
        const QString details = needDetails(wb.settings, needed);
        if (hasLocalForm) {
            const SettingsOffer answer =
                wb.desktop.offerSettingsOrLocal(QStringLiteral("提示"), text, name, details);
            if (answer == SettingsOffer::Local) {
                return false;
            }
            if (answer != SettingsOffer::Saved || !settingProblem(wb.settings, name).isEmpty()) {
                throw Failure(needSentence(wb.settings, label, needed));
            }
        } else if (!wb.desktop.offerSettings(QStringLiteral("提示"), text, name, details) ||
                   !settingProblem(wb.settings, name).isEmpty()) {
            throw Failure(needSentence(wb.settings, label, needed));
        }
    }
    return true;
}

void runChosen(Workbench& wb, const Handler& platformForm, const QString& handler,
               const QString& label)
{
    const std::optional<EngineMode> mode = engineMode(wb.settings.engine);
    if (!mode) {
        throw Failure(QStringLiteral("设置 engine 只能是 auto、cloud 或 local，现在是“%1”（%2）")
                          .arg(wb.settings.engine, wb.settings.filePath));
    }
    const LocalEffect* local = localEffectFor(handler);
    const QStringList needed = platformSettingsFor(handler);
    const bool ready = firstProblem(wb.settings, needed).isEmpty();
    if (chooseEngine(*mode, ready, local != nullptr) == Engine::Local ||
        (!ready && !settleSettings(wb, label, needed, local != nullptr))) {
        wb.outcome.engine = EngineUsed::Local;
        runLocal(wb, *local);
        return;
    }
    wb.outcome.engine = EngineUsed::Cloud;
    platformForm(wb);
    if (local) {
        wb.desktop.status(QStringLiteral("完成：%1（AI 开放平台处理）").arg(label));
    }
}

} // namespace

std::optional<EngineMode> engineMode(const QString& setting)
{
    const QString mode = setting.trimmed().toLower();
    if (mode.isEmpty() || mode == u"auto") {
        return EngineMode::Auto;
    }
    if (mode == u"cloud") {
        return EngineMode::Cloud;
    }
    if (mode == u"local") {
        return EngineMode::Local;
    }
    return std::nullopt;
}

Engine chooseEngine(EngineMode mode, bool platformReady, bool hasLocalForm)
{
    if (!hasLocalForm) {
        return Engine::Cloud;
    }
    switch (mode) {
    case EngineMode::Auto:
        return platformReady ? Engine::Cloud : Engine::Local;
    case EngineMode::Cloud:
        return Engine::Cloud;
    case EngineMode::Local:
        return Engine::Local;
    }
    return Engine::Cloud;
}

QStringList platformSettingsFor(const QString& handler)
{
    for (const PlatformUse& use : platformUses()) {
        if (handler == QLatin1String(use.handler)) {
            return use.settings;
        }
    }
    return {};
}

void addEngineChoice(HandlerTable& table, const QHash<QString, QString>& labels)
{
    for (auto it = table.begin(); it != table.end(); ++it) {
        const QString handler = it.key();
        if (platformSettingsFor(handler).isEmpty()) {
            continue;
        }
        const QString label = labels.value(handler, handler);
        it.value() = [platformForm = it.value(), handler, label](Workbench& wb) {
            runChosen(wb, platformForm, handler, label);
        };
    }
}

} // namespace qm::engine
