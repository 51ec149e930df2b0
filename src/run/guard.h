// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/failure.h"
#include "run/workbench.h"

#include <QString>
#include <functional>

namespace qm {

// The box a guarded step shows when it fails: a fixed title and text that people know, which do
// not tell the cases apart.
struct GuardBox
{
    QString title;
    QString text;
};

// A guard's failure as the person meets it: what went wrong on the status line, then the box.
void showGuard(RunContext& wb, const Failure& failure);

// Runs step; when it fails, shows the guard with the step's failure (Failure::guard) and returns
// false, so the handler goes on or ends as it says. A stop is no failure of the step: it passes.
bool guarded(RunContext& wb, const GuardBox& box, const std::function<void()>& step);

} // namespace qm
