#include "cloud/handlers.h"

#include "cloud/effects.h"

namespace qm::cloud {

void addHandlers(HandlerTable& table)
{
    for (const Effect& effect : effectCatalogue()) {
        const QString name = effect.handler;
        table.insert(name, [name](Workbench& wb) { runEffect(wb, effectNamed(name)); });
    }
}

} // namespace qm::cloud
