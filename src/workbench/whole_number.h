// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace qm {

// An entry's text as a whole number: white space around it ignored, an optional sign, decimal
// digits of any script (full-width too), single underscores between digits. Anything else, and
// anything beyond 64 bits, is nullopt.
std::optional<qint64> wholeNumber(const QString& text);

} // namespace qm
