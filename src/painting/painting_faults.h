// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/failure.h"

#include <QString>

namespace qm::painting {

// The painting protocols' faults and the addresses a finished painting opens, each in the
// sentence a person reads.

Failure sdkKeysMissing();
Failure paintingTimedOut(qint64 seconds);
Failure tooFewAddresses(qsizetype count);
Failure noToken();
Failure noTaskId();

// An address the service gave that is not opened in the browser; scheme as the address had it.
Failure addressEmpty();
Failure addressNotWeb();
Failure addressScheme(const QString& scheme);
Failure addressWithoutHost();
Failure browserDidNotOpen();

} // namespace qm::painting
