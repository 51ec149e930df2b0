// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/token_request.h"

#include <algorithm>

namespace qm {

bool isKeyForm(const QString& key)
{
    // No regular expression here: keys are checked on worker threads too (see withoutSecrets).
    return !key.isEmpty() && std::all_of(key.begin(), key.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    });
}

QString tokenAddress(const QString& host, const QString& apiKey, const QString& secretKey)
{
    return host + QLatin1String(kTokenPath) +
           QStringLiteral("?grant_type=client_credentials&client_id=") + apiKey +
           QStringLiteral("&client_secret=") + secretKey;
}

net::HttpRequest tokenRequest(const QString& host, const QString& apiKey, const QString& secretKey,
                              const QByteArray& method)
{
    net::HttpRequest request;
    request.method = method;
    request.url = tokenAddress(host, apiKey, secretKey).toUtf8();
    return request;
}

} // namespace qm
