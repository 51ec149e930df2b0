#include "cloud/handlers.h"

namespace qm::cloud {

void addHandlers(HandlerTable& table)
{
    Q_UNUSED(table);
}

} // namespace qm::cloud
