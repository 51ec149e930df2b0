// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/network_error.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace qm::net {

using Header = std::pair<QByteArray, QByteArray>;

struct HttpRequest
{
    QByteArray method = "GET";
    QByteArray url; // the address exactly as it goes on the wire (percent-encoded where needed)
    std::vector<Header> headers;
    QByteArray body;
};

struct HttpReply
{
    int status = 0;
    std::vector<Header> headers;
    QByteArray body;

    // Case-insensitive header lookup; empty when absent.
    QByteArray header(QByteArrayView name) const;
    // The body as text, decoded by the charset the reply declares (UTF-8 when it declares none).
    QString bodyText() const;
};

// A client for one caller at a time, from any thread. Its requests travel on a network thread of
// its own (an event loop and one QNetworkAccessManager there); send() blocks its caller on a wait
// condition until the reply is in, never in an event loop of the caller's thread, so nothing of
// the caller's runs in the middle of a request. The window's thread never calls send(): a run's
// job thread has its own client (made from the window's options()), the settings dialog checks
// keys on a worker. The system's proxy settings are used.
//
// A request with a body goes out at most once per send(): the network stack would otherwise
// send it again on its own when a connection closes before the reply, and a paid service
// counts every copy it receives.
class HttpClient
{
public:
    explicit HttpClient(std::chrono::seconds inactivityLimit = std::chrono::seconds(60));
    // What a client of another thread needs to behave as this one: its limits and trust.
    struct Options
    {
        std::chrono::seconds inactivityLimit{60};
        qint64 maxReplyBytes = qint64(256) * 1024 * 1024;
        QList<QSslCertificate> extraCertificates;
    };
    explicit HttpClient(const Options& options);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Any HTTP status is a reply; throws NetworkError when there is none.
    HttpReply send(const HttpRequest& request);

    void setInactivityLimit(std::chrono::seconds limit);
    // Extra roots of trust (tests add their own CA); the system roots stay trusted.
    void addTrustedCertificates(const QList<QSslCertificate>& certificates);
    void setMaxReplyBytes(qint64 bytes);

    // Called during a transfer with bytes done and expected (expected -1 when unknown).
    using ProgressListener = std::function<void(qint64 done, qint64 total)>;
    void setProgressListener(ProgressListener listener);
    Options options() const;

    // Once *stop is true, the request on the wire is abandoned (never sent again) and send()
    // throws NetworkError with Cause::Stopped; so does every later send(). Null: never stopped.
    void setStopFlag(const std::atomic<bool>* stop);

private:
    // One exchange; a redirect comes back as a reply.
    HttpReply sendOnce(const HttpRequest& request);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace qm::net
