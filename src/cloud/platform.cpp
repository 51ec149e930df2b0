// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/platform.h"

#include "cloud/cloud_faults.h"
#include "cloud/picture_fit.h"
#include "cloud/platform_errors.h"
#include "cloud/service_limits.h"
#include "failures/expected.h"
#include "failures/failure.h"
#include "failures/shared_faults.h"
#include "files/file_io.h"
#include "settings/secret_mask.h"
#include "settings/token_request.h"

#include <chrono>

namespace qm::platform {

namespace {

QString tokenFrom(const net::JsonValue& reply)
{
    const net::JsonValue* token = reply.member(u"access_token");
    if (!token || !token->isString()) {
        return {};
    }
    maskFromNowOn(token->string());
    return token->string();
}

} // namespace

net::HttpReply send(net::HttpClient& http, const net::HttpRequest& request)
{
    return translated<net::NetworkError>(
        [&] { return http.send(request); },
        [](const net::NetworkError& e) { return Failure::network(e); });
}

net::HttpReply send(RunContext& wb, const net::HttpRequest& request)
{
    return send(wb.http, request);
}

std::optional<PlatformAnswer> serviceError(const net::JsonValue& reply)
{
    const std::optional<PlatformError> error = errorIn(reply);
    return error ? std::optional<PlatformAnswer>(error->answer) : std::nullopt;
}

net::JsonValue replyJson(const net::HttpReply& reply, const QString& step)
{
    std::optional<net::JsonValue> json = net::parseJson(reply.body);
    if (!json) {
        throw replyNotJson(step, reply.status);
    }
    return std::move(*json);
}

net::JsonValue replyJson(ChargedReply&& answer, const QString& step)
{
    return answer.json ? std::move(*answer.json) : replyJson(answer.reply, step);
}

net::JsonValue replyJson(const net::HttpReply& reply, const QByteArray& url)
{
    std::optional<net::JsonValue> json = net::parseJson(reply.body);
    if (!json) {
        throw hostReplyNotJson(hostOf(url), reply.status);
    }
    return std::move(*json);
}

void checkPaintingTitle(const QString& title)
{
    // Characters as a person counts them, not UTF-16 units.
    const qsizetype characters = title.toUcs4().size();
    if (characters > kPaintingTitleMaxChars) {
        throw cloud::titleTooLong(characters, kPaintingTitleMaxChars);
    }
}

void checkSettings(RunContext& wb, CredentialSet set)
{
    wb.requireSettings({QStringLiteral("bdhost")});
    wb.requireCredentials(set);
}

namespace {

// Both forms of the token request carry the set's keys in the query and no body.
net::JsonValue tokenReply(RunContext& wb, CredentialSet set, const QByteArray& method)
{
    checkSettings(wb, set);
    const net::HttpRequest request = tokenRequest(wb.settings.bdhost, wb.settings.apiKey(set),
                                                  wb.settings.secretKey(set), method);
    return replyJson(send(wb, request), request.url);
}

} // namespace

QString accessToken(RunContext& wb, CredentialSet set, TokenForm form)
{
    const net::JsonValue json = tokenReply(wb, set, form == TokenForm::Post ? "POST" : "GET");
    QString token = tokenFrom(json);
    if (!token.isEmpty()) {
        return token;
    }
    const std::optional<PlatformError> error = errorIn(json);
    if (!error) {
        throw tokenReplyWithoutToken();
    }
    if (error->row && error->row->pointsToSettings) {
        // The secret is named only when the platform said the secret is what failed.
        const bool secret = error->answer.meaning == PlatformMeaning::WrongSecretKey;
        throw Failure::platform(error->answer, secret ? wb.settings.secretKeyName(set)
                                                      : wb.settings.apiKeyName(set));
    }
    throw Failure::platform(error->answer);
}

std::optional<QString> accessTokenByPost(RunContext& wb, CredentialSet set)
{
    const net::JsonValue json = tokenReply(wb, set, "POST");
    const net::JsonValue* token = json.member(u"access_token");
    if (!token || !token->isString()) {
        return std::nullopt;
    }
    maskFromNowOn(token->string());
    return token->string();
}

QByteArray serviceAddress(const RunContext& wb, const QString& path, const QString& token)
{
    return (wb.settings.bdhost + path + QStringLiteral("?access_token=") + token).toUtf8();
}

QByteArray fileAsBase64(const QString& path)
{
    return readWholeFile(path).toBase64();
}

QByteArray decodeResultMember(const net::JsonValue& reply, const QString& member)
{
    const net::JsonValue* value = reply.member(member);
    if (!value || !value->isString()) {
        const std::optional<PlatformError> error = errorIn(reply);
        throw error ? Failure::platform(error->answer) : replyWithoutResult(member);
    }
    auto decoded = QByteArray::fromBase64Encoding(value->string().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || value->string().isEmpty()) {
        throw resultNotBase64(member);
    }
    return *decoded;
}

QByteArray preparedPicture(RunContext& wb, const QString& path, const QByteArray& file)
{
    FittedPicture fitted = fitPicture(file, limitsFor(path));
    if (!fitted.note.isEmpty()) {
        wb.sink.status(fitted.note);
    }
    return std::move(fitted.bytes);
}

Session::Session(RunContext& wb, CredentialSet set)
    : wb_(wb), set_(set), token_(accessToken(wb, set))
{
}

namespace {

// Waits as the error's code allows, counting down on the status line, and says whether to send
// again. Only what the code says is safe to repeat is sent again.
bool recover(RunSink& sink, const PlatformError& error, const ChargedRequest& request,
             Recoveries& used)
{
    const QString code = QStringLiteral("错误码 %1").arg(error.answer.code);
    switch (error.row->recovery) {
    case Recovery::NewToken:
        if (used.newToken || !request.renewToken) {
            return false;
        }
        used.newToken = true;
        sink.status(
            QStringLiteral("访问令牌已失效（%1），正在重新申请令牌后再发送一次…").arg(code));
        request.renewToken();
        return true;
    case Recovery::BackOff:
        if (used.backOffs >= 3) {
            return false;
        }
        ++used.backOffs;
        sink.waitToRetry(
            QStringLiteral("平台说请求太频繁（%1），第 %2 次重试").arg(code).arg(used.backOffs),
            1 << (used.backOffs - 1));
        return true;
    case Recovery::OnceMoreLater:
        if (used.onceMore) {
            return false;
        }
        used.onceMore = true;
        sink.waitToRetry(QStringLiteral("平台内部出错（%1），重试一次").arg(code), 2);
        return true;
    case Recovery::None:
        break;
    }
    return false;
}

} // namespace

ChargedReply sendCharged(net::HttpClient& http, RunSink& sink, const ChargedRequest& request,
                         Recoveries& used)
{
    for (;;) {
        ChargedReply answer{send(http, request.build()), std::nullopt};
        answer.json = net::parseJson(answer.reply.body);
        const std::optional<PlatformError> error =
            answer.json ? errorIn(*answer.json, request.sentFields) : std::nullopt;
        if (!error) {
            return answer;
        }
        if (error->row && recover(sink, *error, request, used)) {
            continue;
        }
        const bool keys = error->row && error->row->pointsToSettings;
        throw Failure::platform(error->answer, keys ? request.keySetting : QString());
    }
}

net::HttpRequest jsonPost(const QByteArray& url, const QByteArray& body)
{
    return {
        "POST", url, {{"Content-Type", "application/json"}, {"Accept", "application/json"}}, body};
}

ChargedReply sendCharged(RunContext& wb, const ChargedRequest& request)
{
    Recoveries used;
    return sendCharged(wb.http, wb.sink, request, used);
}

QByteArray Session::postPicture(const QString& path, const QByteArray& pictureBytes,
                                const std::vector<net::FormField>& extraFields,
                                const QString& resultMember)
{
    std::vector<net::FormField> fields;
    fields.reserve(extraFields.size() + 1);
    fields.emplace_back("image", pictureBytes.toBase64());
    fields.insert(fields.end(), extraFields.begin(), extraFields.end());
    ChargedRequest charged;
    for (const net::FormField& field : fields) {
        charged.sentFields << QString::fromUtf8(field.first);
    }
    const QByteArray body = net::encodeForm(fields);
    charged.build = [&] {
        net::HttpRequest request;
        request.method = "POST";
        request.url = serviceAddress(wb_, path, token_);
        request.headers = {{"content-type", "application/x-www-form-urlencoded"}};
        request.body = body;
        return request;
    };
    charged.renewToken = [this] { token_ = accessToken(wb_, set_); };
    charged.keySetting = wb_.settings.apiKeyName(set_);
    const ChargedReply answer = sendCharged(wb_, charged);
    if (!answer.json) {
        throw hostReplyNotJson(hostOf(serviceAddress(wb_, path, {})), answer.reply.status);
    }
    return decodeResultMember(*answer.json, resultMember);
}

} // namespace qm::platform
