#include "app/console_attach.h"

namespace qm::app {

void attachParentConsole() {}

} // namespace qm::app
