// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/workbench.h"

namespace qm::cutout {

// "傻瓜抠图": the current picture through the background-removal service, saved where the user
// chose (asked before the request) only when the service succeeded.
Asks cutOutAsks();
void cutOutBackground(RunContext& wb);

// "自定义背景": the current (transparent) picture laid over a background the user chooses; a
// picture without transparency is refused before any dialog.
Asks customBackgroundAsks();
void customBackground(RunContext& wb);

} // namespace qm::cutout
