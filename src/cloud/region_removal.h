// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/workbench.h"

namespace qm::cloud {

// "区域去除" asks first: its note, the keys, the rectangle's entries (while a coordinate is
// missing the paint program starts, to read coordinates off), then where its result goes.
Asks regionRemovalAsks(const QString& nameFormat);
// Erases the typed rectangle of the current picture through the inpainting service.
void removeMarkedRegion(RunContext& wb);

} // namespace qm::cloud
