// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/network_error.h"

#include <QUrl>

namespace qm::net {

namespace {

const char* causeName(NetworkError::Cause cause)
{
    using Cause = NetworkError::Cause;
    switch (cause) {
    case Cause::InvalidAddress:
        return "invalid address";
    case Cause::ConnectionRefused:
        return "connection refused";
    case Cause::ConnectionClosed:
        return "connection closed before the whole reply";
    case Cause::HostNotFound:
        return "host not found";
    case Cause::Silent:
        return "no data within the time limit";
    case Cause::TlsRefused:
        return "TLS certificate not trusted";
    case Cause::OffOriginRedirect:
        return "redirect to another origin refused";
    case Cause::TooManyRedirects:
        return "too many redirects";
    case Cause::ProxyFailed:
        return "proxy failed";
    case Cause::NetworkDown:
        return "network down";
    case Cause::ReplyTooLarge:
        return "reply too large";
    case Cause::Stopped:
        return "abandoned: the run was stopped";
    case Cause::Other:
        break;
    }
    return "network error";
}

std::string logLine(const NetworkError::Details& d)
{
    QString line = QLatin1String(causeName(d.cause)) + QStringLiteral(": ") +
                   (d.where.isEmpty() ? QStringLiteral("(invalid address)") : d.where);
    if (!d.detail.isEmpty()) {
        line += QStringLiteral(" (%1)").arg(d.detail);
    }
    return line.toStdString();
}

} // namespace

NetworkError::NetworkError(Details details)
    : std::runtime_error(logLine(details)), details_(std::move(details))
{
}

NetworkError::Kind NetworkError::kind() const
{
    switch (details_.cause) {
    case Cause::InvalidAddress:
        return Kind::BadAddress;
    case Cause::ConnectionRefused:
    case Cause::NetworkDown:
        return Kind::Unreachable;
    case Cause::ConnectionClosed:
        return Kind::Dropped;
    case Cause::HostNotFound:
        return Kind::HostNotFound;
    case Cause::Silent:
        return Kind::TimedOut;
    case Cause::TlsRefused:
        return Kind::Untrusted;
    case Cause::OffOriginRedirect:
    case Cause::TooManyRedirects:
        return Kind::Redirect;
    case Cause::ProxyFailed:
        return Kind::Proxy;
    case Cause::ReplyTooLarge:
        return Kind::TooLarge;
    case Cause::Stopped:
    case Cause::Other:
        break;
    }
    return Kind::Other;
}

QString redactedAddress(const QByteArray& url)
{
    const QUrl parsed = QUrl::fromEncoded(url);
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        return {};
    }
    return parsed.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded);
}

} // namespace qm::net
