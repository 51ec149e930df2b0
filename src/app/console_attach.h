// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace qm::app {

// A program built for the desktop may start without a console: this lets what the command line
// prints reach the console it was started from. Does nothing where output always arrives.
void attachParentConsole();

} // namespace qm::app
