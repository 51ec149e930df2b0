// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/http_client.h"

#include "net/reply_cause.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <exception>

namespace qm::net {

namespace {

// Nothing a service sets is kept: no cookie is stored and none is sent.
class NoCookies : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// Proxies as the system configures them (environment variables, or the desktop's settings where
// Qt can read them), asked per request so a changed setting applies without a restart.
class SystemProxies : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        return QNetworkProxyFactory::systemProxyForQuery(query);
    }
};

// A request body that the network stack can read once and never rewind. When a connection
// closes before the reply, Qt resends the request on a new one as long as it can rewind the
// body; a paid service counts both copies. Refusing the rewind makes Qt report the drop instead.
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(QByteArray bytes) : bytes_(std::move(bytes)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override
    {
        return bytes_.size() - at_ + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min(max, qint64(bytes_.size()) - at_);
        if (n <= 0) {
            return at_ >= bytes_.size() ? -1 : 0;
        }
        std::memcpy(data, bytes_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 at_ = 0;
};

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
    std::unique_ptr<QNetworkAccessManager> manager;

    bool stopped() const { return stop && stop->load(); }

    QNetworkAccessManager& network()
    {
        if (!manager) {
            manager = std::make_unique<QNetworkAccessManager>();
            manager->setCookieJar(new NoCookies(manager.get()));
            manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
            manager->setStrictTransportSecurityEnabled(false);
            manager->setProxyFactory(new SystemProxies);
        }
        return *manager;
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

    QNetworkAccessManager& network = d->network();
    QNetworkReply* reply = nullptr;
    const bool typed =
        std::any_of(request.headers.begin(), request.headers.end(), [](const Header& header) {
            return header.first.compare("content-type", Qt::CaseInsensitive) == 0;
        });
    // Declared before the reply, so it outlives it.
    OneShotBody body(request.body);
    if (request.method == "GET" && request.body.isEmpty()) {
        reply = network.get(wire);
    } else if (request.body.isEmpty()) {
        // Nothing to upload, nothing for the stack to rewind. Also a POST whose caller set no
        // type: a plain post() would invent one and warn about it.
        reply = network.sendCustomRequest(wire, request.method, QByteArray());
    } else {
        wire.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        wire.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
        reply = request.method == "POST" && typed
                    ? network.post(wire, &body)
                    : network.sendCustomRequest(wire, request.method, &body);
    }
    // Released on every path out of here, thrown or not.
    const std::unique_ptr<QNetworkReply> owner(reply);

    QByteArray received;
    bool tooLarge = false;
    std::exception_ptr listenerFailure;
    const qint64 limit = d->maxReplyBytes;
    const auto report = [&](qint64 done, qint64 total) {
        // Qt closes a transfer with a (0, 0) report that carries nothing.
        if (!d->progress || listenerFailure || (done == 0 && total == 0)) {
            return;
        }
        try {
            d->progress(done, total);
        } catch (...) {
            listenerFailure = std::current_exception();
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, report);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, report);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > limit) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        received += reply->readAll();
        if (received.size() > limit) {
            tooLarge = true;
            received.clear();
            reply->abort();
        }
    });
    bool abandoned = false;
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A stop abandons the request within a tenth of a second; it is never sent again.
        QTimer watch;
        if (d->stop) {
            QObject::connect(&watch, &QTimer::timeout, reply, [&] {
                if (d->stopped()) {
                    abandoned = true;
                    reply->abort();
                }
            });
            watch.start(100);
        }
        loop.exec();
    }
    QObject::disconnect(reply, nullptr, nullptr, nullptr);

    if (abandoned) {
        throw stoppedRun();
    }

    if (listenerFailure) {
        std::rethrow_exception(listenerFailure);
    }
    if (tooLarge) {
        throw tooLargeReply();
    }

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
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
            const QList<QNetworkProxy> proxies = network.proxyFactory()->queryProxy(
                QNetworkProxyQuery(url, QNetworkProxyQuery::UrlRequest));
            if (!proxies.isEmpty() && proxies.constFirst().type() != QNetworkProxy::NoProxy) {
                failure.cause = Cause::ProxyFailed;
                failure.proxy = QStringLiteral("%1:%2")
                                    .arg(proxies.constFirst().hostName())
                                    .arg(proxies.constFirst().port());
            }
        }
        // Qt's own text may quote the whole address; use it only when it holds no query.
        const QString detail = reply->errorString();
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
    for (const QNetworkReply::RawHeaderPair& header : reply->rawHeaderPairs()) {
        result.headers.emplace_back(header.first, header.second);
    }
    received += reply->readAll();
    if (received.size() > limit) {
        throw tooLargeReply();
    }
    result.body = std::move(received);
    return result;
}

} // namespace qm::net
