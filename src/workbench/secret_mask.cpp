// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/secret_mask.h"

#include <QMutex>
#include <QRegularExpression>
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
    static const QRegularExpression credential(
        QStringLiteral("(access_token|client_id|client_secret)=[^&\\s\"']*"),
        QRegularExpression::CaseInsensitiveOption);
    return text.replace(credential, QStringLiteral("\\1=***"));
}

} // namespace qm
