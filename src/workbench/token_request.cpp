// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/token_request.h"

#include <QRegularExpression>

namespace qm {

bool isKeyForm(const QString& key)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9]+$"));
    return form.match(key).hasMatch();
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
