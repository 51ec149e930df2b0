// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/http_client.h"

#include <QStringDecoder>

namespace qm::net {

QByteArray HttpReply::header(QByteArrayView name) const
{
    for (const Header& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return h.second;
        }
    }
    return {};
}

QString HttpReply::bodyText() const
{
    // charset=... among the Content-Type parameters, quoted or not.
    QByteArray charset;
    const QList<QByteArray> parameters = header("content-type").split(';');
    for (qsizetype i = 1; i < parameters.size(); ++i) {
        const QByteArray parameter = parameters[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals > 0 &&
            parameter.left(equals).trimmed().compare("charset", Qt::CaseInsensitive) == 0) {
            charset = parameter.mid(equals + 1).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"')) {
                charset = charset.mid(1, charset.size() - 2);
            }
        }
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) {
            return decoder.decode(body);
        }
    }
    return QString::fromUtf8(body);
}

} // namespace qm::net
