// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/http_client.h"

#include "net/network_thread.h"
#include "net/reply_cause.h"

#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>
#include <algorithm>
#include <exception>

namespace qm::net {

namespace {

bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    // Qt turns 4xx/5xx statuses into these codes; they still carry a reply to read.
    return (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

} // namespace

struct HttpClient::Private
{
    std::chrono::seconds inactivityLimit;
    qint64 maxReplyBytes = qint64(256) * 1024 * 1024;
    QList<QSslCertificate> extraCertificates;
    ProgressListener progress;
    const std::atomic<bool>* stop = nullptr;
    std::unique_ptr<NetworkThread> network;

    bool stopped() const { return stop && stop->load(); }

    NetworkThread& thread()
    {
        if (!network) {
            network = std::make_unique<NetworkThread>();
        }
        return *network;
    }
};

HttpClient::HttpClient(std::chrono::seconds inactivityLimit) : d(std::make_unique<Private>())
{
    d->inactivityLimit = inactivityLimit;
}

HttpClient::HttpClient(const Options& options) : d(std::make_unique<Private>())
{
    d->inactivityLimit = options.inactivityLimit;
    d->maxReplyBytes = options.maxReplyBytes;
    d->extraCertificates = options.extraCertificates;
}

HttpClient::~HttpClient() = default;

HttpClient::Options HttpClient::options() const
{
    return {d->inactivityLimit, d->maxReplyBytes, d->extraCertificates};
}

void HttpClient::setStopFlag(const std::atomic<bool>* stop)
{
    d->stop = stop;
}

void HttpClient::setInactivityLimit(std::chrono::seconds limit)
{
    d->inactivityLimit = limit;
}

void HttpClient::addTrustedCertificates(const QList<QSslCertificate>& certificates)
{
    d->extraCertificates += certificates;
}

void HttpClient::setMaxReplyBytes(qint64 bytes)
{
    d->maxReplyBytes = bytes;
}

void HttpClient::setProgressListener(ProgressListener listener)
{
    d->progress = std::move(listener);
}

HttpReply HttpClient::send(const HttpRequest& request)
{
    // Redirects are followed here rather than by Qt: Qt 6.4, following one, now and then sends
    // the first request again and returns that second reply as the answer. Only the same origin
    // is followed, so no token, key or header travels to another host.
    constexpr int kMaxRedirects = 5;
    const auto failed = [&](NetworkError::Cause cause) {
        NetworkError::Details details;
        details.cause = cause;
        details.host = QUrl::fromEncoded(request.url).host();
        details.where = redactedAddress(request.url);
        details.number = kMaxRedirects;
        return NetworkError(details);
    };
    HttpRequest current = request;
    for (int hop = 0;; ++hop) {
        HttpReply reply = sendOnce(current);
        const int s = reply.status;
        const QByteArray location = reply.header("Location");
        if ((s != 301 && s != 302 && s != 303 && s != 307 && s != 308) || location.isEmpty()) {
            return reply;
        }
        const QUrl from = QUrl::fromEncoded(current.url);
        const QUrl to = from.resolved(QUrl::fromEncoded(location));
        const auto port = [](const QUrl& u) {
            return u.port(u.scheme() == QLatin1String("https") ? 443 : 80);
        };
        if (to.scheme() != from.scheme() || to.host() != from.host() || port(to) != port(from)) {
            throw failed(NetworkError::Cause::OffOriginRedirect);
        }
        if (hop >= kMaxRedirects) {
            throw failed(NetworkError::Cause::TooManyRedirects);
        }
        // As browsers do: 307 and 308 repeat the request, the others fetch the new address.
        if (s == 303 || ((s == 301 || s == 302) && current.method != "GET")) {
            current.method = "GET";
            current.body.clear();
            std::erase_if(current.headers, [](const Header& h) {
                return h.first.compare("content-type", Qt::CaseInsensitive) == 0;
            });
        }
        current.url = to.toEncoded();
    }
}

HttpReply HttpClient::sendOnce(const HttpRequest& request)
{
    const QUrl url = QUrl::fromEncoded(request.url, QUrl::StrictMode);
    NetworkError::Details failure{
        NetworkError::Cause::Other, url.host(), redactedAddress(request.url), 0, {}, {}};
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        failure.cause = NetworkError::Cause::InvalidAddress;
        throw NetworkError(failure);
    }
    const auto stoppedRun = [&] {
        failure.cause = NetworkError::Cause::Stopped;
        return NetworkError(failure);
    };
    if (d->stopped()) {
        throw stoppedRun();
    }
    const auto tooLargeReply = [&] {
        failure.cause = NetworkError::Cause::ReplyTooLarge;
        failure.number = d->maxReplyBytes;
        return NetworkError(failure);
    };

    QNetworkRequest wire(url);
    for (const Header& header : request.headers) {
        wire.setRawHeader(header.first, header.second);
    }
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      QNetworkRequest::ManualRedirectPolicy);
    wire.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    wire.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    wire.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    wire.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    wire.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    wire.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    wire.setTransferTimeout(static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(d->inactivityLimit).count()));
    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!d->extraCertificates.isEmpty()) {
            tls.addCaCertificates(d->extraCertificates);
        }
        wire.setSslConfiguration(tls);
    }

    WireRequest outgoing{wire, request.method, request.body, false, d->maxReplyBytes};
    outgoing.typed =
        std::any_of(request.headers.begin(), request.headers.end(), [](const Header& header) {
            return header.first.compare("content-type", Qt::CaseInsensitive) == 0;
        });
    NetworkThread& network = d->thread();
    const std::shared_ptr<Exchange> exchange = network.start(std::move(outgoing));

    // Waited for here, a stop or a listener's failure abandoning the request within a tenth of
    // a second; an abandoned request is never sent again.
    bool abandoned = false;
    std::exception_ptr listenerFailure;
    while (true) {
        const bool finished = exchange->waitForChange(100);
        for (const auto& [done, total] : exchange->takeProgress()) {
            if (!d->progress || listenerFailure || abandoned) {
                break;
            }
            try {
                d->progress(done, total);
            } catch (...) {
                listenerFailure = std::current_exception();
                network.abort(exchange);
            }
        }
        if (finished) {
            break;
        }
        if (!abandoned && !listenerFailure && d->stopped()) {
            abandoned = true;
            network.abort(exchange);
        }
    }
    const WireResult reply = exchange->takeResult();

    if (abandoned) {
        throw stoppedRun();
    }
    if (listenerFailure) {
        std::rethrow_exception(listenerFailure);
    }
    if (reply.tooLarge) {
        throw tooLargeReply();
    }

    const QNetworkReply::NetworkError error = reply.error;
    const QVariant status = reply.status;
    if (error != QNetworkReply::NoError && !(status.isValid() && isHttpStatusError(error))) {
        using Cause = NetworkError::Cause;
        failure.number = static_cast<int>(error);
        failure.cause = causeOf(error);
        if (failure.cause == Cause::Silent) {
            failure.number = d->inactivityLimit.count();
        }
        // Through a proxy, Qt reports the proxy's own refusal or missing name as if the platform's;
        // the person needs to know it is the proxy.
        if (failure.cause == Cause::ConnectionRefused || failure.cause == Cause::NetworkDown ||
            failure.cause == Cause::HostNotFound) {
            const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(
                QNetworkProxyQuery(url, QNetworkProxyQuery::UrlRequest));
            if (!proxies.isEmpty() && proxies.constFirst().type() != QNetworkProxy::NoProxy) {
                failure.cause = Cause::ProxyFailed;
                failure.proxy = QStringLiteral("%1:%2")
                                    .arg(proxies.constFirst().hostName())
                                    .arg(proxies.constFirst().port());
            }
        }
        // Qt's own text may quote the whole address; use it only when it holds no query.
        const QString& detail = reply.errorString;
        const QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
        const bool detailIsSafe =
            query.isEmpty() ||
            (!detail.contains(QString::fromUtf8(query)) &&
             !detail.contains(url.query(QUrl::FullyDecoded)) && !detail.contains(QLatin1Char('?')));
        if (detailIsSafe && failure.cause != Cause::Silent) {
            failure.detail = detail;
        }
        throw NetworkError(failure);
    }

    HttpReply result;
    result.status = status.toInt();
    result.headers = reply.headers;
    result.body = reply.body;
    return result;
}

} // namespace qm::net
