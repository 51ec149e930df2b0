// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workbench/workbench.h"

namespace qm::cutout {

// "傻瓜抠图": the current picture through the background-removal service, saved where the user
// chooses only when the service succeeded.
void cutOutBackground(Workbench& wb);

// "自定义背景": the current (transparent) picture laid over a background the user chooses.
void customBackground(Workbench& wb);

} // namespace qm::cutout
