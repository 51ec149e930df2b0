// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workbench/workbench.h"

namespace qm::cloud {

// Adds this folder's button handlers by their names.
void addHandlers(HandlerTable& table);

} // namespace qm::cloud
