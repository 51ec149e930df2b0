// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/console_attach.h"

namespace qm::app {

void attachParentConsole() {}

} // namespace qm::app
