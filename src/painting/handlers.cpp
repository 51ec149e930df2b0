#include "painting/handlers.h"

namespace qm::painting {

void addHandlers(HandlerTable& table)
{
    Q_UNUSED(table);
}

} // namespace qm::painting
