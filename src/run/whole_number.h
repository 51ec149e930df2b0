// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/entry_fields.h"

#include <QString>
#include <optional>

namespace qm {

// An entry's text as a whole number: white space around it ignored, an optional sign, decimal
// digits of any script (full-width too), single underscores between digits. Anything else, and
// anything beyond 64 bits, is nullopt.
std::optional<qint64> wholeNumber(const QString& text);

// The entry's text as a whole number; Failure (Kind::Entry) naming it as what when it is none.
qint64 wholeNumberIn(const EntryFields& entries, Entry entry, const QString& what);

} // namespace qm
