#include "tools/handlers.h"

namespace qm::tools {

void addHandlers(HandlerTable& table)
{
    Q_UNUSED(table);
}

} // namespace qm::tools
