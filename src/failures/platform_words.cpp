// SPDX-License-Identifier: GPL-3.0-or-later
#include "failures/platform_answer.h"

namespace qm {

namespace {

const QString kGoToSettings = QStringLiteral("请点「去设置」（或按 Ctrl+,）");

QString meaningSentence(const PlatformAnswer& answer)
{
    switch (answer.meaning) {
    case PlatformMeaning::UnknownApiKey:
        return QStringLiteral("API Key 不对：平台不认识这个 API Key。") + kGoToSettings +
               QStringLiteral("核对 API Key。");
    case PlatformMeaning::WrongSecretKey:
        return QStringLiteral("Secret Key 不对：API Key 平台认得，但 Secret Key 与它不配。") +
               kGoToSettings + QStringLiteral("核对 Secret Key。");
    case PlatformMeaning::KeysRefused:
        return QStringLiteral("平台不接受这组密钥。") + kGoToSettings +
               QStringLiteral("核对 API Key 和 Secret Key。");
    case PlatformMeaning::TooFrequent:
        return QStringLiteral("请求太频繁，超过了平台每秒允许的次数。请稍等一会儿再试。");
    case PlatformMeaning::DailyQuotaUsed:
        return QStringLiteral("今天的免费额度已经用完。请明天再试，或到平台控制台提高每日额度。");
    case PlatformMeaning::TotalQuotaUsed:
        return QStringLiteral("这项服务的总额度已经用完。请到平台控制台购买或申请更多额度。");
    case PlatformMeaning::ServiceNotOpened:
        return QStringLiteral("这个应用还没有开通这项服务。请到平台控制台为应用开通它，再试一次。");
    case PlatformMeaning::ApplicationFault:
        return QStringLiteral("应用或它的认证有误（应用不存在、已停用或认证未通过）。请到平台控制台"
                              "检查应用的状态，") +
               kGoToSettings + QStringLiteral("核对它的密钥。");
    case PlatformMeaning::TokenInvalid:
        return QStringLiteral("访问令牌无效或已过期。请再试一次；若一直如此，") + kGoToSettings +
               QStringLiteral("核对密钥。");
    case PlatformMeaning::BadParameter:
        // The platform names the parameter in its own words ("param[option] invalid"); when it
        // is one we sent, say which.
        return QStringLiteral("请求的参数不对%1。请检查输入的内容后再试。")
            .arg(answer.namedField.isEmpty()
                     ? QString()
                     : QStringLiteral("：平台不接受参数 %1").arg(answer.namedField));
    case PlatformMeaning::EmptyPicture:
        return QStringLiteral("图片是空的，平台收不到内容。请选择一张正常的图片。");
    case PlatformMeaning::FormatUnsupported:
        return QStringLiteral("图片格式不受支持。请换成 JPG、PNG 或 BMP 图片再试。");
    case PlatformMeaning::SizeUnsupported:
        return QStringLiteral("图片太大或太小，不符合这项服务的要求。请换一张尺寸合适的图片。");
    case PlatformMeaning::PlatformInternal:
        return QStringLiteral("平台内部出错了。请过几分钟再试。");
    case PlatformMeaning::NothingRecognised:
        return QStringLiteral("平台没能从这张图片里识别出内容。请换一张更清晰的图片再试。");
    case PlatformMeaning::Unknown:
        break;
    }
    return QStringLiteral("平台报告了一个本程序不认识的错误。请稍后再试；若一直如此，请把下面的"
                          "错误码和 log_id 告诉平台客服。");
}

} // namespace

QString platformSentence(const PlatformAnswer& answer)
{
    QString details = QStringLiteral("错误码 ") + answer.code;
    if (answer.meaning == PlatformMeaning::Unknown && !answer.platformText.isEmpty()) {
        details += QStringLiteral("：") + answer.platformText;
    }
    if (!answer.logId.isEmpty()) {
        details += QStringLiteral("；log_id ") + answer.logId;
    }
    return meaningSentence(answer) + QStringLiteral("（") + details + QStringLiteral("）");
}

} // namespace qm
