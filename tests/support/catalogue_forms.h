// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/catalogue.h"
#include "core/operation_run.h"

namespace qm::test {

// Every operation's form that runs (the platform's, where it has one) under its handler name,
// without the engine choice in front: a test of a feature presses its handlers as they are, its
// asks answered by the scripted person first.
inline HandlerTable catalogueForms()
{
    HandlerTable table;
    for (const core::Operation& operation : core::operations()) {
        if (operation.run) {
            table.insert(operation.handler, [&operation](Workbench& wb) {
                core::runForm(wb, operation, Form::Platform);
            });
        }
    }
    return table;
}

} // namespace qm::test
