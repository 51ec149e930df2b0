// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/json_value.h"

#include <QByteArray>

namespace qm::net {

// The request body our platform peers expect: one line, members in order, ", " and ": " between
// items, every non-ASCII character as a lower-case \uXXXX escape (surrogate pairs beyond U+FFFF),
// quotation mark, backslash and control characters escaped, the solidus left plain. Pure ASCII.
QByteArray writeJsonBody(const JsonValue& value);

} // namespace qm::net
