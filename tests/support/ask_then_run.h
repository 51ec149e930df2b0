// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/request.h"
#include "run/workbench.h"

namespace qm::test {

// An operation's asks answered by the scripted person, then its run from the request they
// filled, and the boxes it left, as its button has it.
inline void askThenRun(Workbench& wb, const Asks& asks, void (*run)(RunContext&))
{
    wb.request = {};
    runShowingBoxes(wb, [&] {
        if (askPerson(wb, asks)) {
            run(wb);
        }
    });
}

} // namespace qm::test
