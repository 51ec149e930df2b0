// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/key_check.h"

#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <algorithm>

namespace qm::app {

// Measured the way the label lays out its own wrapped text, whose lines stand a little further
// apart than the font's line spacing.
int checkAnswerRoom(const QLabel* label)
{
    QLabel probe(QStringList(kAnswerLines, QStringLiteral("字")).join(QLatin1Char('\n')));
    probe.setFont(label->font());
    probe.setWordWrap(true);
    return probe.heightForWidth(label->fontMetrics().horizontalAdvance(QChar(0x5B57)) * 4);
}

void showCheckVerdict(QLabel* label, const QString& text, bool good)
{
    label->setText(text);
    label->setStyleSheet(good ? QStringLiteral("color: #1b7d3a;")
                              : QStringLiteral("color: #b3261e;"));
    // A window does not grow by itself for a wrapped label that needs more lines: the layout
    // would squeeze it and cut its first and last lines. A longer answer than the room made for
    // it raises the minimum instead, which makes the window grow.
    label->setMinimumHeight(
        std::max(checkAnswerRoom(label), label->heightForWidth(label->width())));
}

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
