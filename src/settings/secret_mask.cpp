// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/secret_mask.h"

#include <QMutex>
#include <QStringList>
#include <algorithm>

namespace qm {

namespace {

// Shorter values are no real key, and masking them would eat ordinary words and numbers.
constexpr qsizetype kShortestMasked = 4;

// Tokens live for the whole run and are few; worker threads may word failures too.
QMutex handedOutLock;
QStringList& handedOut()
{
    static QStringList secrets;
    return secrets;
}

} // namespace

void maskFromNowOn(const QString& secret)
{
    if (secret.size() < kShortestMasked) {
        return;
    }
    const QMutexLocker lock(&handedOutLock);
    if (!handedOut().contains(secret)) {
        handedOut() << secret;
    }
}

QString withoutSecrets(QString text, const Settings* settings)
{
    QStringList secrets;
    {
        const QMutexLocker lock(&handedOutLock);
        secrets = handedOut();
    }
    if (settings) {
        for (const QString& name : settingNames()) {
            const QString value = settings->value(name);
            if (isSecretSetting(name) && value.size() >= kShortestMasked) {
                secrets << value;
            }
        }
    }
    // The longest first, so a key that holds another one is masked whole.
    std::sort(secrets.begin(), secrets.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& secret : secrets) {
        text.replace(secret, QStringLiteral("***"));
    }
    // Scanned by hand, not with a regular expression: failures are worded on worker threads too,
    // and the MinGW runtime frees a thread's regular-expression stack after the thread's storage
    // is gone, which crashes the program as the worker ends.
    for (const QLatin1String name : {QLatin1String("access_token="), QLatin1String("client_id="),
                                     QLatin1String("client_secret=")}) {
        for (qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(name, at, Qt::CaseInsensitive)) {
            at += name.size();
            qsizetype end = at;
            while (end < text.size() && !text[end].isSpace() && text[end] != u'&' &&
                   text[end] != u'"' && text[end] != u'\'') {
                ++end;
            }
            text.replace(at, end - at, QStringLiteral("***"));
            at += 3;
        }
    }
    return text;
}

} // namespace qm
