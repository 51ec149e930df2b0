// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/platform_errors.h"

#include "workbench/secret_mask.h"

#include <QUrl>

namespace qm::platform {

namespace {

const QString kGoToSettings = QStringLiteral("请点「去设置」（或按 Ctrl+,）");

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

QString hostOf(const QByteArray& url)
{
    const QString host = QUrl::fromEncoded(url).host();
    return host.isEmpty() ? QStringLiteral("服务器") : host;
}

} // namespace

const std::vector<ErrorMeaning>& errorTable()
{
    static const std::vector<ErrorMeaning> table = {
        // Token replies: the OAuth error word, told apart by the description.
        {{QStringLiteral("invalid_client")},
         QStringLiteral("unknown client id"),
         QStringLiteral("API Key 不对：平台不认识这个 API Key。") + kGoToSettings +
             QStringLiteral("核对 API Key。"),
         Recovery::None,
         true},
        {{QStringLiteral("invalid_client")},
         QStringLiteral("Client authentication failed"),
         QStringLiteral("Secret Key 不对：API Key 平台认得，但 Secret Key 与它不配。") +
             kGoToSettings + QStringLiteral("核对 Secret Key。"),
         Recovery::None,
         true},
        {{QStringLiteral("invalid_client")},
         {},
         QStringLiteral("平台不接受这组密钥。") + kGoToSettings +
             QStringLiteral("核对 API Key 和 Secret Key。"),
         Recovery::None,
         true},
        // Service codes.
        {{QStringLiteral("4"), QStringLiteral("18")},
         {},
         QStringLiteral("请求太频繁，超过了平台每秒允许的次数。请稍等一会儿再试。"),
         Recovery::BackOff},
        {{QStringLiteral("17")},
         {},
         QStringLiteral("今天的免费额度已经用完。请明天再试，或到平台控制台提高每日额度。")},
        {{QStringLiteral("19")},
         {},
         QStringLiteral("这项服务的总额度已经用完。请到平台控制台购买或申请更多额度。")},
        {{QStringLiteral("6")},
         {},
         QStringLiteral("这个应用还没有开通这项服务。请到平台控制台为应用开通它，再试一次。")},
        {{QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15")},
         {},
         QStringLiteral("应用或它的认证有误（应用不存在、已停用或认证未通过）。请到平台控制台检查"
                        "应用的状态，") +
             kGoToSettings + QStringLiteral("核对它的密钥。"),
         Recovery::None,
         true},
        {{QStringLiteral("110"), QStringLiteral("111")},
         {},
         QStringLiteral("访问令牌无效或已过期。请再试一次；若一直如此，") + kGoToSettings +
             QStringLiteral("核对密钥。"),
         Recovery::NewToken},
        {{QStringLiteral("100"), QStringLiteral("216100"), QStringLiteral("216101"),
          QStringLiteral("282003")},
         {},
         QStringLiteral("请求的参数不对%1。请检查输入的内容后再试。")},
        {{QStringLiteral("216200")},
         {},
         QStringLiteral("图片是空的，平台收不到内容。请选择一张正常的图片。")},
        {{QStringLiteral("216201")},
         {},
         QStringLiteral("图片格式不受支持。请换成 JPG、PNG 或 BMP 图片再试。")},
        {{QStringLiteral("216202")},
         {},
         QStringLiteral("图片太大或太小，不符合这项服务的要求。请换一张尺寸合适的图片。")},
        {{QStringLiteral("282000"), QStringLiteral("1"), QStringLiteral("2")},
         {},
         QStringLiteral("平台内部出错了。请过几分钟再试。"),
         Recovery::OnceMoreLater},
        {{QStringLiteral("216630"), QStringLiteral("282810")},
         {},
         QStringLiteral("平台没能从这张图片里识别出内容。请换一张更清晰的图片再试。")},
    };
    return table;
}

QString withoutCredentials(QString text)
{
    return withoutSecrets(std::move(text));
}

std::optional<PlatformError> errorIn(const net::JsonValue& reply)
{
    const net::JsonValue* code = reply.member(u"error_code");
    const net::JsonValue* message = reply.member(u"error_msg");
    if (!code) {
        code = reply.member(u"error");
        message = message ? message : reply.member(u"error_description");
    }
    PlatformError error;
    error.code = shortened(scalarText(code), 40);
    // Some services say "no error" with a code of 0 beside their answer.
    if (error.code.isEmpty() || error.code == u"0") {
        return std::nullopt;
    }
    error.platformText = shortened(scalarText(message));
    error.logId = shortened(scalarText(reply.member(u"log_id")), 40);
    for (const ErrorMeaning& row : errorTable()) {
        if (!row.codes.contains(error.code)) {
            continue;
        }
        if (row.textContains.isEmpty() ||
            error.platformText.contains(row.textContains, Qt::CaseInsensitive)) {
            error.meaning = &row;
            break;
        }
    }
    return error;
}

QString explain(const PlatformError& error, const QStringList& sentFields)
{
    QString sentence;
    QString details = QStringLiteral("错误码 %1").arg(error.code);
    if (error.meaning) {
        sentence = error.meaning->sentence;
        if (sentence.contains(QStringLiteral("%1"))) {
            // The platform names the parameter in its own words ("param[option] invalid"); when
            // it is one we sent, say which.
            QString named;
            for (const QString& field : sentFields) {
                if (error.platformText.contains(field, Qt::CaseInsensitive)) {
                    named = QStringLiteral("：平台不接受参数 %1").arg(field);
                    break;
                }
            }
            sentence = sentence.arg(named);
        }
    } else {
        sentence =
            QStringLiteral("平台报告了一个本程序不认识的错误。请稍后再试；若一直如此，请把下面"
                           "的错误码和 log_id 告诉平台客服。");
        if (!error.platformText.isEmpty()) {
            details += QStringLiteral("：") + error.platformText;
        }
    }
    if (!error.logId.isEmpty()) {
        details += QStringLiteral("；log_id %1").arg(error.logId);
    }
    return QStringLiteral("%1（%2）").arg(sentence, details);
}

QString explainNotJson(const QByteArray& url, int status)
{
    return QStringLiteral("%1 的回复不是预期的格式（HTTP %2），可能是服务出了故障，或被网络中的"
                          "设备拦截了。请稍后再试。")
        .arg(hostOf(url))
        .arg(status);
}

} // namespace qm::platform
