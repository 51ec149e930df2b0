// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workbench/workbench.h"

namespace qm::cloud {

// "区域去除": erases the typed rectangle of the current picture through the inpainting service.
// While a coordinate is missing it starts the paint program to read coordinates off. The result
// is saved as nameFormat says.
void removeMarkedRegion(Workbench& wb, const QString& nameFormat);

} // namespace qm::cloud
