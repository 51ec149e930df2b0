// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/http_client.h"

#include <QString>

namespace qm::platform {

struct CredentialCheck
{
    enum Outcome {
        Accepted,
        UnknownApiKey, // the platform does not know the API key
        BadSecretKey,  // it knows the API key, but the secret key does not match
        Unreachable,   // no reply from the address
        Refused,       // a reply without a token, for another reason
        Incomplete,    // the address or a key is missing or malformed: nothing was sent
    };
    Outcome outcome = Incomplete;
    QString text; // plain words for the user; never a key
};

// Asks the platform for a token with these keys at once, before they are saved, and says
// whether it worked and, when not, which of the two keys or the address is at fault.
CredentialCheck checkCredentials(net::HttpClient& http, const QString& bdhost,
                                 const QString& apiKey, const QString& secretKey);

} // namespace qm::platform
