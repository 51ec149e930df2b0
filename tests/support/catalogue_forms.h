// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/catalogue.h"

namespace qm::test {

// Every operation's form that runs (the platform's, where it has one) under its handler name,
// without the engine choice in front: a test of a feature presses its handlers as they are.
inline HandlerTable catalogueForms()
{
    HandlerTable table;
    for (const core::Operation& operation : core::operations()) {
        if (operation.run) {
            table.insert(operation.handler, operation.run);
        }
    }
    return table;
}

} // namespace qm::test
