// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/handlers.h"

#include "cloud/batch_handwriting.h"
#include "cloud/effects.h"
#include "cloud/recognition.h"
#include "cloud/region_removal.h"

namespace qm::cloud {

void addHandlers(HandlerTable& table)
{
    for (const Effect& effect : effectCatalogue()) {
        const QString name = effect.handler;
        table.insert(name, [name](Workbench& wb) { runEffect(wb, effectNamed(name)); });
    }
    table.insert(QStringLiteral("quzao"), quzao);
    table.insert(QStringLiteral("zdy_style"), zdy_style);
    table.insert(QStringLiteral("quchushouxie"), quchushouxie);
    table.insert(QStringLiteral("quyubetter"), quyubetter);
    table.insert(QStringLiteral("quchushouxiemany"), quchushouxiemany);
    table.insert(QStringLiteral("shadongwu"), shadongwu);
    table.insert(QStringLiteral("shazhiwu"), shazhiwu);
}

} // namespace qm::cloud
