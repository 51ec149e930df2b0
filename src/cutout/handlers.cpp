#include "cutout/handlers.h"

namespace qm::cutout {

void addHandlers(HandlerTable& table)
{
    Q_UNUSED(table);
}

} // namespace qm::cutout
