// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/credential_check.h"

#include "cloud/cloud_faults.h"
#include "cloud/platform.h"
#include "failures/failure.h"
#include "failures/failure_words.h"
#include "settings/settings.h"
#include "settings/token_request.h"

namespace qm::platform {

namespace {

CredentialCheck verdict(CredentialCheck::Outcome outcome, const QString& text)
{
    return {outcome, text};
}

// A check that did not get a token, in the words every failure gets.
CredentialCheck refusal(CredentialCheck::Outcome outcome, const Failure& fault)
{
    return {outcome, fault.reason()};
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
            return refusal(CredentialCheck::Incomplete,
                           cloud::keyCheckIncomplete(QString::fromUtf8(n.label), problem));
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
        return refusal(CredentialCheck::Refused, cloud::keyCheckNotTokenService(reply.status));
    }
    if (!memberText(*json, u"access_token").isEmpty()) {
        return verdict(CredentialCheck::Accepted,
                       QStringLiteral("成功：平台发放了令牌，这组密钥可以用。"));
    }
    // The platform's code table tells the two keys apart, as it does for every token request.
    const std::optional<PlatformAnswer> error = serviceError(*json);
    if (!error) {
        return refusal(CredentialCheck::Refused, cloud::keyCheckNoToken(reply.status));
    }
    switch (error->meaning) {
    case PlatformMeaning::UnknownApiKey:
        return refusal(CredentialCheck::UnknownApiKey, cloud::keyCheckUnknownApiKey());
    case PlatformMeaning::WrongSecretKey:
        return refusal(CredentialCheck::BadSecretKey, cloud::keyCheckWrongSecretKey());
    default:
        break;
    }
    return refusal(CredentialCheck::Refused, cloud::keyCheckRefused(platformSentence(*error)));
}

} // namespace qm::platform
