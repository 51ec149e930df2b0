// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/catalogue.h"

namespace qm::core {

// Who answers an operation's asks: a person through the desktop (askPerson), or the command
// line from its arguments. False when the run ends there (a cancel, a check that said why).
using Answerer = std::function<bool(Workbench& wb, const Asks& asks)>;

// The first half of a press, before any work: the engine choice picks the local form or the
// platform form (a press that goes to the platform with a setting missing first gets one message
// that names it and offers "去设置", and "本地处理" where there is a local form), then the chosen
// form's asks fill wb.request. False: the run ends here and nothing was done.
bool askOperation(Workbench& wb, const Operation& operation, const Answerer& answer = askPerson);
// The second half, from the request alone: no dialog, box or question of its own.
void doOperation(RunContext& wb, const Operation& operation);
// One form's asks and run, without the engine choice in front (a feature's tests).
void runForm(Workbench& wb, const Operation& operation, Form form,
             const Answerer& answer = askPerson);
// Both halves, one after the other (the command line's and the tests' synchronous runs).
void runOperation(Workbench& wb, const Operation& operation, const Answerer& answer = askPerson);

// Every operation's runner under its handler name, as buttons and the command line call them.
// The window's own operations are left for the window to add.
void addHandlers(HandlerTable& table);

} // namespace qm::core
