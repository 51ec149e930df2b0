// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/guard.h"

#include <QString>

namespace qm::painting {

inline const QString kTip = QStringLiteral("提示");

using qm::guarded;

} // namespace qm::painting
