// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/endpoints.h"

#include <QByteArray>
#include <QString>

namespace qm::platform {

// The service at an endpoint path; a path of no picture service gets the assumed limits.
const ServiceLimits& limitsFor(const QString& path);

// The picture formats every service takes, as QImageReader names them.
bool acceptedFormat(const QByteArray& format);

// The longest title the text-to-image service takes, in characters.
inline constexpr int kPaintingTitleMaxChars = 100;

} // namespace qm::platform
