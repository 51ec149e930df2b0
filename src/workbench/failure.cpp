// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/failure.h"

namespace qm {

Failure::Failure(const QString& reason) : std::runtime_error(reason.toStdString()) {}

Failure::Failure(const QString& reason, const QString& setting)
    : std::runtime_error(reason.toStdString()), setting_(setting)
{
}

} // namespace qm
