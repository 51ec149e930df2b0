// SPDX-License-Identifier: GPL-3.0-or-later
#include "cutout/handlers.h"

namespace qm::cutout {

void addHandlers(HandlerTable& table)
{
    table.insert(QStringLiteral("sgkoutu"), sgkoutu);
    table.insert(QStringLiteral("zdy_bg"), zdy_bg);
}

} // namespace qm::cutout
