// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/credential_check.h"
#include "net/http_client.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

namespace qm::app {

// "检查" in the settings dialog: asks the platform for a token on a thread of its own, so the
// dialog keeps painting and answering while the reply is awaited, and says the verdict back on
// the dialog's thread. Stopping abandons the request within a tenth of a second; destroying the
// check stops it and waits for its thread.
class KeyCheck : public QObject
{
public:
    using Verdict = std::function<void(const platform::CredentialCheck&)>;

    explicit KeyCheck(net::HttpClient::Options options, QObject* parent = nullptr);
    ~KeyCheck() override;

    // One check at a time; the verdict is not given once the check was stopped.
    void start(const QString& bdhost, const QString& apiKey, const QString& secretKey,
               const Verdict& verdict);
    void stop();
    bool running() const { return thread_ && thread_->isRunning(); }

private:
    net::HttpClient::Options options_;
    std::atomic<bool> stop_{false};
    std::unique_ptr<QThread> thread_;
};

} // namespace qm::app
