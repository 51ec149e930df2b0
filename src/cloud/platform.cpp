#include "cloud/platform.h"

#include "workbench/failure.h"
#include "workbench/file_io.h"

#include <QRegularExpression>

namespace qm::platform {

namespace {

QString shortened(const QString& text, int max = 120)
{
    return text.size() > max ? text.left(max) + QStringLiteral("…") : text;
}

// A service that quotes the request it refused quotes its token or keys with it; the quote is
// shown to the user, so they are masked first.
QString withoutCredentials(QString text)
{
    static const QRegularExpression credential(
        QStringLiteral("(access_token|client_id|client_secret)=[^&\\s\"']*"),
        QRegularExpression::CaseInsensitiveOption);
    return text.replace(credential, QStringLiteral("\\1=***"));
}

QString jsonScalarText(const net::JsonValue& v)
{
    if (v.isString()) {
        return withoutCredentials(v.string());
    }
    if (v.isNumber()) {
        return QString::fromLatin1(v.numberText());
    }
    return {};
}

QString tokenFrom(const net::JsonValue& reply)
{
    const net::JsonValue* token = reply.member(u"access_token");
    if (!token || !token->isString()) {
        return {};
    }
    return token->string();
}

} // namespace

net::HttpReply send(Workbench& wb, const net::HttpRequest& request)
{
    try {
        return wb.http.send(request);
    } catch (const net::NetworkError& e) {
        throw Failure(QStringLiteral("没有收到服务的回复（%1）").arg(e.reason()));
    }
}

QString serviceError(const net::JsonValue& reply)
{
    const net::JsonValue* code = reply.member(u"error_code");
    const net::JsonValue* message = reply.member(u"error_msg");
    if (!code) {
        code = reply.member(u"error");
        message = message ? message : reply.member(u"error_description");
    }
    if (!code) {
        return {};
    }
    QString text = QStringLiteral("error_code %1").arg(shortened(jsonScalarText(*code), 40));
    if (message && !jsonScalarText(*message).isEmpty()) {
        text += QStringLiteral(": ") + shortened(jsonScalarText(*message));
    }
    return text;
}

net::JsonValue replyJson(const net::HttpReply& reply, const QString& step)
{
    std::optional<net::JsonValue> json = net::parseJson(reply.body);
    if (!json) {
        throw Failure(QStringLiteral("%1的回复不是 JSON（HTTP %2）").arg(step).arg(reply.status));
    }
    return std::move(*json);
}

namespace {

// Both forms of the token request carry the set's keys in the query and no body.
net::JsonValue tokenReply(Workbench& wb, CredentialSet set, const QByteArray& method)
{
    wb.requireSettings({QStringLiteral("bdhost")});
    wb.requireCredentials(set);
    net::HttpRequest request;
    request.method = method;
    request.url = wb.settings.tokenAddress(set).toUtf8();
    return replyJson(send(wb, request), QStringLiteral("令牌请求"));
}

} // namespace

QString accessToken(Workbench& wb, CredentialSet set)
{
    const net::JsonValue json = tokenReply(wb, set, "GET");
    const QString token = tokenFrom(json);
    if (token.isEmpty()) {
        const QString error = serviceError(json);
        throw Failure(error.isEmpty()
                          ? QStringLiteral("令牌请求的回复里没有 access_token")
                          : QStringLiteral("令牌请求的回复里没有 access_token（%1）").arg(error));
    }
    return token;
}

std::optional<QString> accessTokenByPost(Workbench& wb, CredentialSet set)
{
    const net::JsonValue json = tokenReply(wb, set, "POST");
    const net::JsonValue* token = json.member(u"access_token");
    if (!token || !token->isString()) {
        return std::nullopt;
    }
    return token->string();
}

QByteArray serviceAddress(const Workbench& wb, const QString& path, const QString& token)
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
        const QString error = serviceError(reply);
        throw Failure(error.isEmpty()
                          ? QStringLiteral("服务的回复里没有 %1").arg(member)
                          : QStringLiteral("服务的回复里没有 %1（%2）").arg(member, error));
    }
    auto decoded = QByteArray::fromBase64Encoding(value->string().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || value->string().isEmpty()) {
        throw Failure(QStringLiteral("服务回复的 %1 不是有效的 Base64 文本").arg(member));
    }
    return *decoded;
}

QByteArray postPictureBytes(Workbench& wb, const QString& path, const QString& token,
                            const QByteArray& pictureBytes,
                            const std::vector<net::FormField>& extraFields,
                            const QString& resultMember)
{
    std::vector<net::FormField> fields;
    fields.reserve(extraFields.size() + 1);
    fields.emplace_back("image", pictureBytes.toBase64());
    fields.insert(fields.end(), extraFields.begin(), extraFields.end());

    net::HttpRequest request;
    request.method = "POST";
    request.url = serviceAddress(wb, path, token);
    request.headers = {{"content-type", "application/x-www-form-urlencoded"}};
    request.body = net::encodeForm(fields);
    const net::JsonValue json = replyJson(send(wb, request), QStringLiteral("服务"));
    return decodeResultMember(json, resultMember);
}

QByteArray postPicture(Workbench& wb, const QString& path, const QString& token,
                       const QString& picturePath, const std::vector<net::FormField>& extraFields,
                       const QString& resultMember)
{
    return postPictureBytes(wb, path, token, readWholeFile(picturePath), extraFields, resultMember);
}

} // namespace qm::platform
