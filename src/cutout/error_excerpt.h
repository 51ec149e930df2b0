// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qm::cutout {

// What of an error reply's body a person may read: the message of a JSON error, or the start of a
// UTF-8 text, shortened and on one line, with secret replaced by "***" before anything is cut.
// nullopt when the body is no text (a picture, other bytes); empty text for an empty body.
std::optional<QString> readableExcerpt(const QByteArray& body, const QString& secret);

} // namespace qm::cutout
