// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workbench/failure.h"
#include "workbench/workbench.h"

#include <QList>
#include <QString>

namespace qm::engine {

// One effect that classic image processing does on this machine, under the handler whose
// platform service it stands in for.
struct LocalEffect
{
    QString handler;    // the button's handler, as the platform form has it
    QString alias;      // the short English name on the command line
    QString label;      // the button's label
    QString nameFormat; // the platform form's name with "-本地" before the extension
    QString note;       // said on the status line with the result
};

const QList<LocalEffect>& localEffects();
// nullptr when the handler has no local form.
const LocalEffect* localEffectFor(const QString& handler);

// What a stop of a local run throws: a failure, but not one of the input.
class StoppedRun : public Failure
{
public:
    using Failure::Failure;
};

// Reads the current picture, runs the effect on a worker thread with progress and a stop button,
// then saves and opens the result as the platform's results are.
void runLocal(Workbench& wb, const LocalEffect& effect);

} // namespace qm::engine
