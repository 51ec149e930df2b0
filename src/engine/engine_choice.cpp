// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/engine_choice.h"

namespace qm::engine {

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

} // namespace qm::engine
