// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/failure.h"

#include <QString>
#include <optional>

namespace qm::cutout {

// The cut-out's and the composite's faults, each in the sentence a person reads.

// The background, scaled to cover the foreground, would have width x height pixels.
Failure backgroundTooLarge(qint64 width, qint64 height);
Failure needsTransparency();

// The cut-out service answered with status: excerpt is what of its answer a person may read
// (nullopt: no text, of replyBytes bytes; empty: it said nothing).
Failure cutoutRefused(int status, const std::optional<QString>& excerpt, qsizetype replyBytes);

} // namespace qm::cutout
