// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <utility>
#include <vector>

namespace qm::net {

using FormField = std::pair<QByteArray, QByteArray>; // name and value, both UTF-8 bytes

// application/x-www-form-urlencoded: fields joined by "&", name "=" value, every byte but
// letters, digits and "_.-~" percent-encoded with upper-case hex, a space as "+".
QByteArray encodeForm(const std::vector<FormField>& fields);

// The same escaping for one value, appended to out (used by encodeForm; exposed for tests).
void appendFormEncoded(QByteArray& out, QByteArrayView bytes);

} // namespace qm::net
