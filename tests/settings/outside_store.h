// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace qm::test {

// What the system's own tools see in the credential store for an entry of the service, as a
// person would check it: empty when there is no such entry.
QString lookedUpFromOutside(const QString& service, const QString& name);

// False where the store cannot be taken away from a session (Windows always has its Credential
// Manager), so the tests of a missing store cannot run there.
bool storeCanBeAbsent();

} // namespace qm::test
