// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace qm::engine {

// The setting `engine`: empty text means auto.
enum class EngineMode { Auto, Cloud, Local };
std::optional<EngineMode> engineMode(const QString& setting);

enum class Engine { Cloud, Local };

// auto: local exactly when the platform's settings for the button are not all there; cloud and
// local as asked, except that a button without a local form always goes to the platform.
Engine chooseEngine(EngineMode mode, bool platformReady, bool hasLocalForm);

} // namespace qm::engine
