// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/network_error.h"

#include <QNetworkReply>

namespace qm::net {

// What a failed transfer's error from the network stack means for the person; Other for the
// codes that carry no more than their number.
NetworkError::Cause causeOf(QNetworkReply::NetworkError error);

} // namespace qm::net
