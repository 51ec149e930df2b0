// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/secret_mask.h"

#include <QRegularExpression>
#include <algorithm>

namespace qm {

namespace {

// Shorter values are no real key, and masking them would eat ordinary words and numbers.
constexpr qsizetype kShortestMasked = 4;

} // namespace

QString withoutSecrets(QString text, const Settings* settings)
{
    if (settings) {
        QStringList secrets;
        for (const QString& name : settingNames()) {
            const QString value = settings->value(name);
            if (isSecretSetting(name) && value.size() >= kShortestMasked) {
                secrets << value;
            }
        }
        // The longest first, so a key that holds another one is masked whole.
        std::sort(secrets.begin(), secrets.end(),
                  [](const QString& a, const QString& b) { return a.size() > b.size(); });
        for (const QString& secret : secrets) {
            text.replace(secret, QStringLiteral("***"));
        }
    }
    static const QRegularExpression credential(
        QStringLiteral("(access_token|client_id|client_secret)=[^&\\s\"']*"),
        QRegularExpression::CaseInsensitiveOption);
    return text.replace(credential, QStringLiteral("\\1=***"));
}

} // namespace qm
