// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli_effects.h"

#include "app/control_table.h"
#include "engine/local_engine.h"

namespace qm::app {

namespace {

// Aliases of the effects that only the platform has; those with a local form take theirs from
// the local engine's table.
struct PlatformAlias
{
    const char* handler;
    const char* alias;
};
constexpr PlatformAlias kPlatformAliases[] = {
    {"HeibaiTXShangse", "colourize"}, {"Tx2warm", "warm"},         {"Tx2wave", "wave"},
    {"Tx2lavender", "lavender"},      {"Tx2mononoke", "mononoke"}, {"Tx2scream", "scream"},
    {"Tx2gothic", "gothic"},          {"Tx2RXdmh", "anime"},       {"LashenXiufu", "stretch"},
    {"quchushouxie", "handwriting"},
};

QString aliasOf(const QString& handler)
{
    if (const engine::LocalEffect* local = engine::localEffectFor(handler)) {
        return local->alias;
    }
    for (const PlatformAlias& a : kPlatformAliases) {
        if (handler == QLatin1String(a.handler)) {
            return QString::fromLatin1(a.alias);
        }
    }
    return {};
}

} // namespace

const QList<CliEffect>& cliEffects()
{
    static const QList<CliEffect> effects = [] {
        QList<CliEffect> list;
        for (const ControlSpec& control : controlTable()) {
            const QString alias = aliasOf(control.handler);
            if (control.kind == ControlKind::Button && !alias.isEmpty()) {
                list.append({control.handler, alias, control.text,
                             engine::localEffectFor(control.handler) != nullptr});
            }
        }
        return list;
    }();
    return effects;
}

const CliEffect* findCliEffect(const QString& name)
{
    for (const CliEffect& effect : cliEffects()) {
        if (effect.handler.compare(name, Qt::CaseInsensitive) == 0 ||
            effect.alias.compare(name, Qt::CaseInsensitive) == 0) {
            return &effect;
        }
    }
    return nullptr;
}

} // namespace qm::app
