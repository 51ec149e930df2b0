#pragma once

#include "workbench/workbench.h"

namespace qm::tools {

// Adds this folder's button handlers by their names.
void addHandlers(HandlerTable& table);

} // namespace qm::tools
