// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/key_check.h"

#include <QMetaObject>
#include <QPointer>

namespace qm::app {

KeyCheck::KeyCheck(net::HttpClient::Options options, QObject* parent)
    : QObject(parent), options_(std::move(options))
{
}

KeyCheck::~KeyCheck()
{
    stop();
}

void KeyCheck::stop()
{
    stop_ = true;
    if (thread_) {
        thread_->wait();
        thread_.reset();
    }
}

void KeyCheck::start(const QString& bdhost, const QString& apiKey, const QString& secretKey,
                     const Verdict& verdict)
{
    stop();
    stop_ = false;
    QPointer<KeyCheck> self(this);
    thread_.reset(QThread::create([this, self, bdhost, apiKey, secretKey, verdict] {
        net::HttpClient http(options_);
        http.setStopFlag(&stop_);
        const platform::CredentialCheck said =
            platform::checkCredentials(http, bdhost, apiKey, secretKey);
        QMetaObject::invokeMethod(
            this,
            [self, said, verdict] {
                if (self && !self->stop_) {
                    verdict(said);
                }
            },
            Qt::QueuedConnection);
    }));
    thread_->start();
}

} // namespace qm::app
