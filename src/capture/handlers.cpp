// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/handlers.h"

#include "capture/region_screenshot.h"

namespace qm::capture {

void addHandlers(HandlerTable& table)
{
    table.insert(QStringLiteral("vabojietu"), [](Workbench& wb) { vabojietu(wb); });
}

} // namespace qm::capture
