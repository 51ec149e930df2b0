#pragma once

#include "workbench/workbench.h"

namespace qm::cutout {

// Adds this folder's button handlers by their names.
void addHandlers(HandlerTable& table);

} // namespace qm::cutout
