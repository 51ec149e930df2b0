// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/reply_cause.h"

namespace qm::net {

NetworkError::Cause causeOf(QNetworkReply::NetworkError error)
{
    using Cause = NetworkError::Cause;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return Cause::ConnectionRefused;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError: // the stack wanted to send it again; we refused
        return Cause::ConnectionClosed;
    case QNetworkReply::HostNotFoundError:
        return Cause::HostNotFound;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return Cause::Silent;
    case QNetworkReply::SslHandshakeFailedError:
        return Cause::TlsRefused;
    case QNetworkReply::InsecureRedirectError:
        return Cause::OffOriginRedirect;
    case QNetworkReply::TooManyRedirectsError:
        return Cause::TooManyRedirects;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return Cause::ProxyFailed;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return Cause::NetworkDown;
    default:
        return Cause::Other;
    }
}

} // namespace qm::net
