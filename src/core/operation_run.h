// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/catalogue.h"

namespace qm::core {

// Runs an operation as a button press does: the engine choice picks its local form or its
// platform form; a press that goes to the platform with a setting missing first gets one message
// that names it and offers "去设置" (and "本地处理" where there is a local form).
void runOperation(Workbench& wb, const Operation& operation);

// Every operation's runner under its handler name, as buttons and the command line call them.
// The window's own operations are left for the window to add.
void addHandlers(HandlerTable& table);

} // namespace qm::core
