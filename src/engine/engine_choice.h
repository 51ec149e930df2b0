// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workbench/workbench.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm::engine {

// The setting `engine`: empty text means auto.
enum class EngineMode { Auto, Cloud, Local };
std::optional<EngineMode> engineMode(const QString& setting);

enum class Engine { Cloud, Local };

// auto: local exactly when the platform's settings for the button are not all there; cloud and
// local as asked, except that a button without a local form always goes to the platform.
Engine chooseEngine(EngineMode mode, bool platformReady, bool hasLocalForm);

// The settings a button needs to use the platform (its address and keys); empty for the buttons
// that never use it.
QStringList platformSettingsFor(const QString& handler);

// Puts the choice in front of every handler of table that uses the platform: the local form when
// the choice says so, and, for a press that goes to the platform with a setting missing, one
// message that names it and offers "去设置" (and "本地处理" where there is a local form).
// labels: the buttons' labels by handler, for that message.
void addEngineChoice(HandlerTable& table, const QHash<QString, QString>& labels);

} // namespace qm::engine
