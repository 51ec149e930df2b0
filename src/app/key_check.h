// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/credential_check.h"
#include "net/http_client.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class QLabel;

namespace qm::app {

// The answers of "检查" run to some 70 characters (an unreachable platform names its address and
// the system's reason): three lines of at least 24 wide characters hold them.
constexpr int kAnswerLines = 3;
constexpr int kAnswerWideChars = 24;

// The room an answer label needs from the start, so an answer fits the size the dialog opened
// with; and an answer shown in it, green when the keys were accepted.
int checkAnswerRoom(const QLabel* label);
void showCheckVerdict(QLabel* label, const QString& text, bool good);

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
