// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/failure.h"
#include "run/workbench.h"

#include <QString>
#include <optional>

namespace qm::painting {

// Why an address from a service reply must not go to the browser, or nothing when it is an
// http or https address with a host. A reply must never make the workbench open a local file or
// start a program, so every other scheme, a bare path and empty text are refused.
std::optional<Failure> webAddressProblem(const QString& address);

// Opens an address the problem check accepted; Failure when the shell refuses it.
void openWebAddress(RunContext& wb, const QString& address);

} // namespace qm::painting
