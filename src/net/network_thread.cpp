// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/network_thread.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>
#include <algorithm>
#include <cstring>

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

} // namespace

bool Exchange::waitForChange(int ms)
{
    QMutexLocker lock(&mutex_);
    if (!finished_ && progress_.empty()) {
        changed_.wait(&mutex_, QDeadlineTimer(ms));
    }
    return finished_;
}

std::vector<std::pair<qint64, qint64>> Exchange::takeProgress()
{
    QMutexLocker lock(&mutex_);
    return std::exchange(progress_, {});
}

WireResult Exchange::takeResult()
{
    QMutexLocker lock(&mutex_);
    return std::move(result_);
}

void Exchange::reportProgress(qint64 done, qint64 total)
{
    QMutexLocker lock(&mutex_);
    progress_.emplace_back(done, total);
    changed_.wakeAll();
}

void Exchange::finish(WireResult result)
{
    QMutexLocker lock(&mutex_);
    result_ = std::move(result);
    finished_ = true;
    changed_.wakeAll();
}

NetworkThread::NetworkThread()
{
    thread_.setObjectName(QStringLiteral("network"));
    context_ = new QObject;
    context_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
    thread_.start();
}

NetworkThread::~NetworkThread()
{
    thread_.quit();
    thread_.wait();
}

QNetworkAccessManager& NetworkThread::manager()
{
    if (!manager_) {
        manager_ = new QNetworkAccessManager(context_);
        manager_->setCookieJar(new NoCookies(manager_));
        manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        manager_->setStrictTransportSecurityEnabled(false);
        manager_->setProxyFactory(new SystemProxies);
    }
    return *manager_;
}

std::shared_ptr<Exchange> NetworkThread::start(WireRequest request)
{
    auto exchange = std::make_shared<Exchange>();
    QMetaObject::invokeMethod(
        context_, [this, exchange, request = std::move(request)] { begin(exchange, request); },
        Qt::QueuedConnection);
    return exchange;
}

void NetworkThread::abort(const std::shared_ptr<Exchange>& exchange)
{
    // Queued after the request's own start, so there is always a reply to abort or none left.
    QMetaObject::invokeMethod(
        context_,
        [exchange] {
            if (exchange->reply) {
                exchange->reply->abort();
            }
        },
        Qt::QueuedConnection);
}

void NetworkThread::begin(const std::shared_ptr<Exchange>& exchange, const WireRequest& request)
{
    QNetworkAccessManager& network = manager();
    QNetworkRequest wire = request.wire;
    QNetworkReply* reply = nullptr;
    OneShotBody* body = nullptr;
    if (request.method == "GET" && request.body.isEmpty()) {
        reply = network.get(wire);
    } else if (request.body.isEmpty()) {
        // Nothing to upload, nothing for the stack to rewind. Also a POST whose caller set no
        // type: a plain post() would invent one and warn about it.
        reply = network.sendCustomRequest(wire, request.method, QByteArray());
    } else {
        body = new OneShotBody(request.body);
        wire.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        wire.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
        reply = request.method == "POST" && request.typed
                    ? network.post(wire, body)
                    : network.sendCustomRequest(wire, request.method, body);
        // Goes with the reply, which reads it to the end.
        body->setParent(reply);
    }
    exchange->reply = reply;

    // Gathered here and handed over whole when the reply finishes.
    struct Gathered
    {
        QByteArray received;
        bool tooLarge = false;
        bool done = false;
    };
    auto gathered = std::make_shared<Gathered>();
    const qint64 limit = request.maxReplyBytes;
    const auto report = [exchange](qint64 done, qint64 total) {
        // Qt closes a transfer with a (0, 0) report that carries nothing.
        if (done != 0 || total != 0) {
            exchange->reportProgress(done, total);
        }
    };
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, report);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, report);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, gathered, limit] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > limit) {
            gathered->tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, gathered, limit] {
        gathered->received += reply->readAll();
        if (gathered->received.size() > limit) {
            gathered->tooLarge = true;
            gathered->received.clear();
            reply->abort();
        }
    });
    const auto finished = [reply, gathered, exchange, limit] {
        if (std::exchange(gathered->done, true)) {
            return;
        }
        WireResult result;
        result.tooLarge = gathered->tooLarge;
        result.error = reply->error();
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        result.errorString = reply->errorString();
        if (!result.tooLarge) {
            for (const QNetworkReply::RawHeaderPair& header : reply->rawHeaderPairs()) {
                result.headers.emplace_back(header.first, header.second);
            }
            gathered->received += reply->readAll();
            result.tooLarge = gathered->received.size() > limit;
            if (!result.tooLarge) {
                result.body = std::move(gathered->received);
            }
        }
        reply->deleteLater();
        exchange->finish(std::move(result));
    };
    QObject::connect(reply, &QNetworkReply::finished, reply, finished);
    if (reply->isFinished()) {
        finished();
    }
}

} // namespace qm::net
