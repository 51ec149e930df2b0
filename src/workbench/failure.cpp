#include "workbench/failure.h"

namespace qm {

Failure::Failure(const QString& reason) : std::runtime_error(reason.toStdString()) {}

} // namespace qm
