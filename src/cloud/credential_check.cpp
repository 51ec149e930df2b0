// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/credential_check.h"

#include "cloud/platform.h"
#include "workbench/failure_words.h"
#include "workbench/settings.h"
#include "workbench/token_request.h"

namespace qm::platform {

namespace {

CredentialCheck verdict(CredentialCheck::Outcome outcome, const QString& text)
{
    return {outcome, text};
}

QString memberText(const net::JsonValue& json, QStringView name)
{
    const net::JsonValue* member = json.member(name);
    return member && member->isString() ? member->string() : QString();
}

} // namespace

CredentialCheck checkCredentials(net::HttpClient& http, const QString& bdhost,
                                 const QString& apiKey, const QString& secretKey)
{
    Settings trial;
    trial.bdhost = bdhost.trimmed();
    trial.API_KEYtx = apiKey.trimmed();
    trial.SECRET_KEYtx = secretKey.trimmed();
    const struct
    {
        const char* name;
        const char* label;
    } needed[] = {
        {"bdhost", "平台地址 bdhost"}, {"API_KEYtx", "API Key"}, {"SECRET_KEYtx", "Secret Key"}};
    for (const auto& n : needed) {
        const QString problem = settingProblem(trial, QString::fromLatin1(n.name));
        if (!problem.isEmpty()) {
            return verdict(
                CredentialCheck::Incomplete,
                QStringLiteral("%1 %2，没有发出请求。").arg(QString::fromUtf8(n.label), problem));
        }
    }

    const net::HttpRequest request =
        tokenRequest(trial.bdhost, trial.API_KEYtx, trial.SECRET_KEYtx);
    net::HttpReply reply;
    try {
        reply = http.send(request);
    } catch (const net::NetworkError& e) {
        return verdict(CredentialCheck::Unreachable, unreachablePlatform(e));
    }
    const std::optional<net::JsonValue> json = net::parseJson(reply.body);
    if (!json) {
        return verdict(CredentialCheck::Refused,
                       QStringLiteral("平台地址有回复，但不是令牌服务的回复（HTTP %1）。请检查地址 "
                                      "bdhost。")
                           .arg(reply.status));
    }
    if (!memberText(*json, u"access_token").isEmpty()) {
        return verdict(CredentialCheck::Accepted,
                       QStringLiteral("成功：平台发放了令牌，这组密钥可以用。"));
    }
    const QString description = memberText(*json, u"error_description");
    if (description.contains(QLatin1String("unknown client id"), Qt::CaseInsensitive)) {
        return verdict(
            CredentialCheck::UnknownApiKey,
            QStringLiteral("API Key 不对：平台不认识这个 API Key（unknown client id）。"));
    }
    if (description.contains(QLatin1String("Client authentication failed"), Qt::CaseInsensitive)) {
        return verdict(CredentialCheck::BadSecretKey,
                       QStringLiteral("Secret Key 不对：平台认得这个 API Key，但 Secret Key "
                                      "对不上（Client authentication failed）。"));
    }
    const std::optional<PlatformAnswer> error = serviceError(*json);
    return verdict(CredentialCheck::Refused,
                   error ? QStringLiteral("平台没有发放令牌（%1）。").arg(platformSentence(*error))
                         : QStringLiteral("平台没有发放令牌（HTTP %1）。").arg(reply.status));
}

} // namespace qm::platform
