// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workbench/failure.h"
#include "workbench/workbench.h"

#include <QString>

namespace qm::painting {

inline const QString kTip = QStringLiteral("提示");

// A guarded step: on failure the reason goes to the status line (the box does not tell the cases
// apart) and the guard's box is shown; the caller goes on either way. True when the step ran.
template <typename Step> bool guarded(Workbench& wb, const QString& failureText, Step&& step)
{
    try {
        step();
        return true;
    } catch (const Failure& failure) {
        wb.desktop.status(failure.reason());
        wb.desktop.message(kTip, failureText);
        return false;
    }
}

} // namespace qm::painting
