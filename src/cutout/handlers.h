// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workbench/workbench.h"

namespace qm::cutout {

// Adds this folder's button handlers by their names.
void addHandlers(HandlerTable& table);

// "傻瓜抠图": the current picture through the background-removal service, saved where the user
// chooses only when the service succeeded.
void sgkoutu(Workbench& wb);

// "自定义背景": the current (transparent) picture laid over a background the user chooses.
void zdy_bg(Workbench& wb);

} // namespace qm::cutout
