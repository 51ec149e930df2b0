// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/http_client.h"

#include <QMutex>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>
#include <memory>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace qm::net {

// A request as the network's thread sends it: built on the caller's thread, a value from there on.
struct WireRequest
{
    QNetworkRequest wire;
    QByteArray method;
    QByteArray body;
    bool typed = false; // the caller set a Content-Type of its own
    qint64 maxReplyBytes = 0;
};

// What came back, gathered on the network's thread before the exchange is marked finished.
struct WireResult
{
    bool tooLarge = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QVariant status;
    QString errorString;
    std::vector<Header> headers;
    QByteArray body;
};

// One request between the thread that waits for it and the network's thread that carries it.
// The caller blocks on a wait condition, never on an event loop of its own: the window's thread
// does not wait here at all, and a job's thread sleeps until the reply, a progress report or its
// own time to look at the stop flag.
class Exchange
{
public:
    // Caller's side. True once finished; otherwise waits up to ms for a change.
    bool waitForChange(int ms);
    // The progress reports not yet taken (done, total), in order.
    std::vector<std::pair<qint64, qint64>> takeProgress();
    // Only after finished.
    WireResult takeResult();

    // The network's side.
    void reportProgress(qint64 done, qint64 total);
    void finish(WireResult result);

    QPointer<QNetworkReply> reply; // touched on the network's thread only

private:
    QMutex mutex_;
    QWaitCondition changed_;
    bool finished_ = false;
    std::vector<std::pair<qint64, qint64>> progress_;
    WireResult result_;
};

// A thread with its own event loop and one QNetworkAccessManager, made on first use. Its
// replies never outlive it: destroying it ends the thread, and the manager with it.
class NetworkThread
{
public:
    NetworkThread();
    ~NetworkThread();
    NetworkThread(const NetworkThread&) = delete;
    NetworkThread& operator=(const NetworkThread&) = delete;

    std::shared_ptr<Exchange> start(WireRequest request);
    // Abandons the request on the wire; its exchange finishes with OperationCanceledError.
    void abort(const std::shared_ptr<Exchange>& exchange);

private:
    QNetworkAccessManager& manager();
    void begin(const std::shared_ptr<Exchange>& exchange, const WireRequest& request);

    QThread thread_;
    QObject* context_ = nullptr;               // lives on thread_
    QNetworkAccessManager* manager_ = nullptr; // a child of context_, made on thread_
};

} // namespace qm::net
