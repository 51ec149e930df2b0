// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/entry_fields.h"

#include <QtGlobal>

namespace qm {

struct RunContext;

// The rectangle of region removal as typed: right and bottom are edges, not sizes. Both forms of
// the operation read it here, so they refuse the same input with the same words.
struct RegionEntries
{
    qint64 left, top, right, bottom;
};

// While a rectangle entry still holds its placeholder the person has not measured the region
// yet: the paint program is started so its coordinates can be read off the picture. A fixed
// path beside the working directory; nothing a service says chooses the program.
void measureRegionWhileMissing(RunContext& wb);

// The note region removal shows first, in both its forms.
QString regionRemovalNote();

// Failure::entry naming the first entry that holds no whole number.
RegionEntries readRegionEntries(const EntryFields& entries);

} // namespace qm
