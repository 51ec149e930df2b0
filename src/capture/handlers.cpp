#include "capture/handlers.h"

namespace qm::capture {

void addHandlers(HandlerTable& table)
{
    Q_UNUSED(table);
}

} // namespace qm::capture
