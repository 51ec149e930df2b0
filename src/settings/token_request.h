// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/http_client.h"

#include <QByteArray>
#include <QString>

namespace qm {

inline constexpr char kTokenPath[] = "/oauth/2.0/token";

// Whether a key has the form the platform hands out: letters and digits only. The token request
// carries keys unescaped in its query, so anything else would change the address.
bool isKeyForm(const QString& key);

// host + "/oauth/2.0/token?grant_type=client_credentials&client_id=..&client_secret=..", the
// keys as given. Every token the program asks for, for whichever set, is asked for this way.
QString tokenAddress(const QString& host, const QString& apiKey, const QString& secretKey);

// The token request: the address above, no body (the platform takes GET and POST alike).
net::HttpRequest tokenRequest(const QString& host, const QString& apiKey, const QString& secretKey,
                              const QByteArray& method = "GET");

} // namespace qm
