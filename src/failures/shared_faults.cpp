// SPDX-License-Identifier: GPL-3.0-or-later
#include "failures/shared_faults.h"

#include "failures/failure_words.h"

namespace qm {

// Figures go in with one arg() call each sentence: a figure holding "%2" (a file name, a
// platform's message) is never filled in turn.

Failure noPictureChosen()
{
    return Failure::step(QStringLiteral("还没有选择图片：请先点“选择图片”"));
}

Failure savedButNoViewer(const QString& path)
{
    return Failure::step(QStringLiteral("已保存 %1，但没有能打开它的程序").arg(shownPath(path)));
}

Failure pictureMissing(const QString& path)
{
    return Failure::step(QStringLiteral("找不到图片文件 %1").arg(shownPath(path)));
}

Failure replyWithoutContent(const QString& step, const QString& member)
{
    return Failure::step(
        QStringLiteral("%1的回复里没有预期的内容（缺少 %2），也没有说明原因。请稍后再试。")
            .arg(step, member));
}

Failure replyWithoutToken(const QString& step)
{
    return Failure::step(
        QStringLiteral("%1的回复里没有令牌（access_token），也没有说明原因。请稍后再试。")
            .arg(step));
}

Failure tokenReplyWithoutToken()
{
    return Failure::step(QStringLiteral("平台的令牌回复里没有令牌（access_token），也没有说明原因。"
                                        "请稍后再试。"));
}

Failure replyWithoutResult(const QString& member)
{
    return Failure::step(
        QStringLiteral("平台的回复里没有结果（缺少 %1），也没有说明原因。请稍后再试。")
            .arg(member));
}

Failure resultNotBase64(const QString& member)
{
    return Failure::step(
        QStringLiteral("平台回复的结果已损坏（%1 不是有效的 Base64 文本）。请再试一次。")
            .arg(member));
}

Failure replyNotJson(const QString& step, int status)
{
    return Failure::step(QStringLiteral("%1的回复不是预期的格式（HTTP %2），可能是服务出了故障，或"
                                        "被网络中的设备拦截了。请稍后再试。")
                             .arg(step, QString::number(status)));
}

Failure hostReplyNotJson(const QString& host, int status)
{
    return Failure::step(QStringLiteral("%1 的回复不是预期的格式（HTTP %2），可能是服务出了故障，"
                                        "或被网络中的设备拦截了。请稍后再试。")
                             .arg(host, QString::number(status)));
}

Failure stepRefused(const QString& step, const QString& sentence)
{
    return Failure::step(QStringLiteral("%1：%2").arg(step, sentence));
}

} // namespace qm
