// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/settings.h"

#include <QString>

namespace qm {

// Every text a person sees or a script reads passes through here on its way out: the literal
// value of every configured key and secret becomes "***", and so does whatever follows
// "access_token=", "client_id=" or "client_secret=" (a service that quotes the request it refused
// quotes its token with it). Without settings, only those forms are masked.
QString withoutSecrets(QString text, const Settings* settings = nullptr);

// A secret that is no setting, such as an access token the platform handed out: masked from now
// on in every text, since a service may quote it on its own in an error message.
void maskFromNowOn(const QString& secret);

} // namespace qm
