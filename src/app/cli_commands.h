// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace qm::app {

// The subcommands for scripts: `apply` runs an effect on files, `tools` the local picture tools.
// Both run without a display, with the window's settings and credential store. arguments start
// with the subcommand's name. Exit status: 0 when every file succeeded, 1 when one failed, 2 for
// a command line that could not be understood.
bool isSubcommand(const QString& argument);
int runSubcommand(const QStringList& arguments);

// The help of `apply`: every effect by name and alias, with the engines it has.
QString applyHelp();
// "quillmere tools --help".
QString toolsHelp();

} // namespace qm::app
