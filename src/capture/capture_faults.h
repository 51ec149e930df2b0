// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/failure.h"

#include <QSize>

namespace qm::capture {

// The screen could not be read: as a whole before the overlay, or the region chosen on it (its
// size in device pixels).
Failure screenUnreadable();
Failure screenRegionUnreadable(QSize region);

} // namespace qm::capture
