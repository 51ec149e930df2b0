// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/workbench.h"

#include <QString>

namespace qm::cloud {

// "这是啥动物" / "这是啥植物": the classification service's answer saved as a text report where
// the person chose (asked with the keys checked before).
Asks animalAsks();
Asks plantAsks();
void recogniseAnimal(RunContext& wb);
void recognisePlant(RunContext& wb);

// The reply broken into lines: "[{", then "},{", then "}]," each become a line feed, in that
// order; nothing else changes.
QString reportLines(QString reply);

} // namespace qm::cloud
