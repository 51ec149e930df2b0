// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/cloud_faults.h"

#include "failures/failure_words.h"

namespace qm::cloud {

// Figures go in with one arg() call each sentence: a figure holding "%2" (a file name, a
// platform's message) is never filled in turn.

Failure titleTooLong(qsizetype characters, int most)
{
    return Failure::step(QStringLiteral("标题有 %1 个字，文生图服务最多接受 %2 个字，没有发送。请把"
                                        "标题缩短一些。")
                             .arg(QString::number(characters), QString::number(most)));
}

Failure undecodableNotSent(const QString& what, const codec::CodecError& error)
{
    return Failure::step(QStringLiteral("%1 无法解码（%2），没有发送。请换一张图片。")
                             .arg(what, pictureCause(error)));
}

Failure notAPictureNotSent()
{
    return Failure::step(
        QStringLiteral("这个文件不是能识别的图片，没有发送。请选择 JPG、PNG 或 BMP 图片。"));
}

Failure tooSmall(const QString& shownSize, const QString& service, int minSide)
{
    return Failure::step(QStringLiteral("图片 %1 太小：%2服务要求每边至少 %3 像素，没有发送。请换一"
                                        "张更大的图片。")
                             .arg(shownSize, service, QString::number(minSide)));
}

Failure tooNarrow(const QString& shownSize, const QString& service, double maxAspect)
{
    return Failure::step(QStringLiteral("图片 %1 太狭长：%2服务要求长边不超过短边的 %3 倍，没有发"
                                        "送。请先裁剪图片。")
                             .arg(shownSize, service, QString::number(maxAspect)));
}

Failure cannotCompress(const QString& shownSize, const QString& service,
                       const QString& mostMegabytes)
{
    return Failure::step(QStringLiteral("图片 %1 无法压缩到%2服务的 %3 MB 上限以内，没有发送。")
                             .arg(shownSize, service, mostMegabytes));
}

Failure batchStopped(const QString& file, int done, int total, const QString& reason)
{
    return Failure::step(QStringLiteral("批量去手写停在 %1（已完成 %2 / %3 张）：%4")
                             .arg(file, QString::number(done), QString::number(total), reason));
}

Failure regionOverflow()
{
    return Failure::step(QStringLiteral("区域坐标超出范围"));
}

Failure regionOutsideSent(QSize picture)
{
    return Failure::step(
        QStringLiteral("去除区域不在图片 %1×%2 之内，没有发送。请重新量坐标。")
            .arg(QString::number(picture.width()), QString::number(picture.height())));
}

Failure regionReplyUndecodable()
{
    return Failure::step(
        QStringLiteral("区域去除服务返回的图片无法解码，无法放回原图。请再试一次。"));
}

Failure keyCheckIncomplete(const QString& label, const QString& problem)
{
    return Failure::step(QStringLiteral("%1 %2，没有发出请求。").arg(label, problem));
}

Failure keyCheckNotTokenService(int status)
{
    return Failure::step(
        QStringLiteral("平台地址有回复，但不是令牌服务的回复（HTTP %1）。请检查地址 bdhost。")
            .arg(status));
}

Failure keyCheckUnknownApiKey()
{
    return Failure::step(
        QStringLiteral("API Key 不对：平台不认识这个 API Key（unknown client id）。"));
}

Failure keyCheckWrongSecretKey()
{
    return Failure::step(QStringLiteral("Secret Key 不对：平台认得这个 API Key，但 Secret Key 对不"
                                        "上（Client authentication failed）。"));
}

Failure keyCheckNoToken(int status)
{
    return Failure::step(QStringLiteral("平台没有发放令牌（HTTP %1）。").arg(status));
}

Failure keyCheckRefused(const QString& answer)
{
    return Failure::step(QStringLiteral("平台没有发放令牌（%1）。").arg(answer));
}

} // namespace qm::cloud
