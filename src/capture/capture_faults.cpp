// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/capture_faults.h"

namespace qm::capture {

Failure screenUnreadable()
{
    return Failure::step(QStringLiteral("截图失败：无法读取屏幕"));
}

Failure screenRegionUnreadable(QSize region)
{
    return Failure::step(
        QStringLiteral("截图失败：无法读取屏幕区域 %1×%2")
            .arg(QString::number(region.width()), QString::number(region.height())));
}

} // namespace qm::capture
