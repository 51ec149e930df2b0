// SPDX-License-Identifier: GPL-3.0-or-later
#include "painting/handlers.h"

#include "painting/painting.h"

namespace qm::painting {

void addHandlers(HandlerTable& table)
{
    table.insert(QStringLiteral("AIgetImage2"), AIgetImage2);
    table.insert(QStringLiteral("AIgetImage2advv"), AIgetImage2advv);
    table.insert(QStringLiteral("AIgetImage"), AIgetImage);
}

} // namespace qm::painting
