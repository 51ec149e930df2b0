// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/platform_errors.h"

#include "settings/secret_mask.h"

#include <QUrl>

namespace qm::platform {

namespace {

QString shortened(const QString& text, int max = 160)
{
    return text.size() > max ? text.left(max) + QStringLiteral("…") : text;
}

QString scalarText(const net::JsonValue* v)
{
    if (!v) {
        return {};
    }
    if (v->isString()) {
        return withoutCredentials(v->string());
    }
    if (v->isNumber()) {
        return QString::fromLatin1(v->numberText());
    }
    return {};
}

} // namespace

const std::vector<ErrorMeaning>& errorTable()
{
    using M = PlatformMeaning;
    static const std::vector<ErrorMeaning> table = {
        // Token replies: the OAuth error word, told apart by the description.
        {{QStringLiteral("invalid_client")},
         QStringLiteral("unknown client id"),
         M::UnknownApiKey,
         Recovery::None,
         true},
        {{QStringLiteral("invalid_client")},
         QStringLiteral("Client authentication failed"),
         M::WrongSecretKey,
         Recovery::None,
         true},
        {{QStringLiteral("invalid_client")}, {}, M::KeysRefused, Recovery::None, true},
        // Service codes.
        {{QStringLiteral("4"), QStringLiteral("18")}, {}, M::TooFrequent, Recovery::BackOff},
        {{QStringLiteral("17")}, {}, M::DailyQuotaUsed},
        {{QStringLiteral("19")}, {}, M::TotalQuotaUsed},
        {{QStringLiteral("6")}, {}, M::ServiceNotOpened},
        {{QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15")},
         {},
         M::ApplicationFault,
         Recovery::None,
         true},
        {{QStringLiteral("110"), QStringLiteral("111")}, {}, M::TokenInvalid, Recovery::NewToken},
        {{QStringLiteral("100"), QStringLiteral("216100"), QStringLiteral("216101"),
          QStringLiteral("282003")},
         {},
         M::BadParameter},
        {{QStringLiteral("216200")}, {}, M::EmptyPicture},
        {{QStringLiteral("216201")}, {}, M::FormatUnsupported},
        {{QStringLiteral("216202")}, {}, M::SizeUnsupported},
        {{QStringLiteral("282000"), QStringLiteral("1"), QStringLiteral("2")},
         {},
         M::PlatformInternal,
         Recovery::OnceMoreLater},
        {{QStringLiteral("216630"), QStringLiteral("282810")}, {}, M::NothingRecognised},
    };
    return table;
}

QString withoutCredentials(QString text)
{
    return withoutSecrets(std::move(text));
}

std::optional<PlatformError> errorIn(const net::JsonValue& reply, const QStringList& sentFields)
{
    const net::JsonValue* code = reply.member(u"error_code");
    const net::JsonValue* message = reply.member(u"error_msg");
    if (!code) {
        code = reply.member(u"error");
        message = message ? message : reply.member(u"error_description");
    }
    PlatformError error;
    PlatformAnswer& answer = error.answer;
    answer.code = shortened(scalarText(code), 40);
    // Some services say "no error" with a code of 0 beside their answer.
    if (answer.code.isEmpty() || answer.code == u"0") {
        return std::nullopt;
    }
    answer.platformText = shortened(scalarText(message));
    answer.logId = shortened(scalarText(reply.member(u"log_id")), 40);
    for (const ErrorMeaning& row : errorTable()) {
        if (!row.codes.contains(answer.code)) {
            continue;
        }
        if (row.textContains.isEmpty() ||
            answer.platformText.contains(row.textContains, Qt::CaseInsensitive)) {
            error.row = &row;
            answer.meaning = row.meaning;
            break;
        }
    }
    if (answer.meaning == PlatformMeaning::BadParameter) {
        for (const QString& field : sentFields) {
            if (answer.platformText.contains(field, Qt::CaseInsensitive)) {
                answer.namedField = field;
                break;
            }
        }
    }
    return error;
}

QString hostOf(const QByteArray& url)
{
    const QString host = QUrl::fromEncoded(url).host();
    return host.isEmpty() ? QStringLiteral("服务器") : host;
}

} // namespace qm::platform
