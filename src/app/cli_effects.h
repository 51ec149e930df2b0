// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace qm::app {

// An effect as the command line names it: its handler, an English alias, its button's label.
struct CliEffect
{
    QString handler;
    QString alias;
    QString label;
    bool local; // has a local form besides the platform's
};

// Every effect the command line runs, in the order of the window's panel.
const QList<CliEffect>& cliEffects();

// By handler name or alias (case-insensitive); nullptr when there is none.
const CliEffect* findCliEffect(const QString& name);

} // namespace qm::app
