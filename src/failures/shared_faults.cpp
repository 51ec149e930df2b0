// SPDX-License-Identifier: GPL-3.0-or-later
#include "failures/failure.h"
#include "failures/failure_words.h"

namespace qm {

namespace {

// %1, %2 ... stand for the figures in order.
QString pattern(Fault fault)
{
    switch (fault) {
    case Fault::NoPictureChosen:
        return QStringLiteral("还没有选择图片：请先点“选择图片”");
    case Fault::SavedButNoViewer:
        return QStringLiteral("已保存 %1，但没有能打开它的程序");
    case Fault::BackgroundTooLarge:
        return QStringLiteral("背景图片缩放后有 %1 x %2 像素，过大，无法混合");
    case Fault::NeedsTransparency:
        return QStringLiteral("当前图片没有透明部分，无法混合。请先选择一张透明图片（例如抠图的"
                              "结果），再选择背景。");
    case Fault::ReplyWithoutContent:
        return QStringLiteral("%1的回复里没有预期的内容（缺少 %2），也没有说明原因。请稍后再试。");
    case Fault::ReplyWithoutToken:
        return QStringLiteral("%1的回复里没有令牌（access_token），也没有说明原因。请稍后再试。");
    case Fault::TokenReplyWithoutToken:
        return QStringLiteral("平台的令牌回复里没有令牌（access_token），也没有说明原因。请稍后"
                              "再试。");
    case Fault::ReplyWithoutResult:
        return QStringLiteral("平台的回复里没有结果（缺少 %1），也没有说明原因。请稍后再试。");
    case Fault::ResultNotBase64:
        return QStringLiteral("平台回复的结果已损坏（%1 不是有效的 Base64 文本）。请再试一次。");
    case Fault::ReplyNotJson:
        return QStringLiteral("%1的回复不是预期的格式（HTTP %2），可能是服务出了故障，或被网络中"
                              "的设备拦截了。请稍后再试。");
    case Fault::HostReplyNotJson:
        return QStringLiteral("%1 的回复不是预期的格式（HTTP %2），可能是服务出了故障，或被网络中"
                              "的设备拦截了。请稍后再试。");
    case Fault::StepRefused:
        return QStringLiteral("%1：%2");
    case Fault::TitleTooLong:
        return QStringLiteral("标题有 %1 个字，文生图服务最多接受 %2 个字，没有发送。请把标题缩短"
                              "一些。");
    case Fault::SdkKeysMissing:
        return QStringLiteral("绘画 SDK 的密钥没有设置，或含有字母和数字以外的字符");
    case Fault::PaintingTimedOut:
        return QStringLiteral("绘画任务在 %1 秒内没有画完");
    case Fault::TooFewAddresses:
        return QStringLiteral("绘画任务只给出了 %1 个图片地址，需要 2 个");
    case Fault::NoToken:
        return QStringLiteral("没有访问令牌，无法发出请求");
    case Fault::NoTaskId:
        return QStringLiteral("没有任务编号，无法查询绘画结果");
    case Fault::AddressEmpty:
        return QStringLiteral("服务给出的图片地址是空的，没有打开");
    case Fault::AddressNotWeb:
        return QStringLiteral("服务给出的图片地址不是网页地址，没有打开");
    case Fault::AddressScheme:
        return QStringLiteral("服务给出的图片地址以 %1: 开头，不是 http 或 https 地址，没有打开");
    case Fault::AddressWithoutHost:
        return QStringLiteral("服务给出的图片地址没有主机名，没有打开");
    case Fault::BrowserDidNotOpen:
        return QStringLiteral("浏览器没有打开服务给出的图片地址");
    case Fault::ClipboardEmpty:
        return QStringLiteral("剪贴板是空的");
    case Fault::ClipboardWithoutPicture:
        return QStringLiteral("剪贴板里没有图片：先复制一张图片或图片文件，再按 Ctrl+V");
    case Fault::ClipboardPictureEmpty:
        return QStringLiteral("剪贴板里的图片是空的");
    case Fault::PasteFolder:
        return QStringLiteral("无法建立文件夹 %1，粘贴的图片没有保存");
    case Fault::NoNetworkModule:
        return QStringLiteral("这个版本的本地引擎不带神经网络模块，不能本地抠图；请在设置里填写"
                              "抠图服务的 kthost 和 API_KEYkt。");
    case Fault::CutoutModelMissing:
#ifdef Q_OS_WIN
        return QStringLiteral("本地抠图要用抠图模型：请安装时选上“抠图模型”组件（把 models 文件夹"
                              "放在 quillmere.exe 旁边），或在设置里填写抠图服务的 kthost 和 "
                              "API_KEYkt。");
#else
        return QStringLiteral("本地抠图要用抠图模型：请安装 quillmere-cutout-model 软件包，或在设置"
                              "里填写抠图服务的 kthost 和 API_KEYkt。");
#endif
    case Fault::CutoutModelUnusable:
        return QStringLiteral("%1 不是能用的抠图模型：%2");
    case Fault::CutoutModelFailed:
        return QStringLiteral("抠图模型 %1 无法运行：%2");
    case Fault::CutoutModelOutput:
        return QStringLiteral("抠图模型 %1 的输出不是 %2 × %2 的遮罩");
    case Fault::EnlargeModelMissing:
#ifdef Q_OS_WIN
        return QStringLiteral("本地无损放大要用放大模型：请安装时选上“放大模型”组件（把 models "
                              "文件夹放在 quillmere.exe 旁边），或在设置里把 enlarge 设为 plain "
                              "改用 Lanczos 插值放大。");
#else
        return QStringLiteral("本地无损放大要用放大模型：请安装 quillmere-enlarge-model 软件包，"
                              "或在设置里把 enlarge 设为 plain 改用 Lanczos 插值放大。");
#endif
    case Fault::EnlargeModelUnusable:
        return QStringLiteral("%1 不是能用的放大模型：%2");
    case Fault::EnlargeModelFailed:
        return QStringLiteral("放大模型 %1 无法运行：%2");
    case Fault::EnlargeModelOutput:
        return QStringLiteral("放大模型 %1 的输出不是放大两倍的图片");
    case Fault::EnlargedOverLimit:
        return QStringLiteral("%1 × %2 的图片放大两倍后有 %3 × %4 像素，超过本地处理 %5 "
                              "万像素的上限，没有放大");
    case Fault::PictureMissing:
        return QStringLiteral("找不到图片文件 %1");
    case Fault::OverLocalLimit:
        return QStringLiteral("%1 有 %2 × %3 像素，超过本地处理 %4 万像素的上限");
    case Fault::RegionOutside:
        return QStringLiteral("区域 (%1,%2)-(%3,%4) 不在 %5 × %6 的图片之内");
    case Fault::ScreenUnreadable:
        return QStringLiteral("截图失败：无法读取屏幕");
    case Fault::ScreenRegionUnreadable:
        return QStringLiteral("截图失败：无法读取屏幕区域 %1×%2");
    case Fault::RegionOverflow:
        return QStringLiteral("区域坐标超出范围");
    case Fault::RegionOutsideSent:
        return QStringLiteral("去除区域不在图片 %1×%2 之内，没有发送。请重新量坐标。");
    case Fault::RegionReplyUndecodable:
        return QStringLiteral("区域去除服务返回的图片无法解码，无法放回原图。请再试一次。");
    case Fault::UndecodableNotSent:
        return QStringLiteral("%1 无法解码（%2），没有发送。请换一张图片。");
    case Fault::NotAPictureNotSent:
        return QStringLiteral("这个文件不是能识别的图片，没有发送。请选择 JPG、PNG 或 BMP 图片。");
    case Fault::TooSmall:
        return QStringLiteral("图片 %1 太小：%2服务要求每边至少 %3 像素，没有发送。请换一张更大的"
                              "图片。");
    case Fault::TooNarrow:
        return QStringLiteral("图片 %1 太狭长：%2服务要求长边不超过短边的 %3 倍，没有发送。请先"
                              "裁剪图片。");
    case Fault::CannotCompress:
        return QStringLiteral("图片 %1 无法压缩到%2服务的 %3 MB 上限以内，没有发送。");
    case Fault::BatchStopped:
        return QStringLiteral("批量去手写停在 %1（已完成 %2 / %3 张）：%4");
    case Fault::CutoutRefused:
        return QStringLiteral("抠图失败，服务返回状态 %1，没有保存任何文件。");
    case Fault::CutoutRefusedSaying:
        return QStringLiteral("抠图失败，服务返回状态 %1，没有保存任何文件。\n%2");
    case Fault::CutoutRefusedNotText:
        return QStringLiteral(
            "抠图失败，服务返回状态 %1，没有保存任何文件。\n服务的回复不是文字（%2 "
            "字节），这里不显示。");
    case Fault::KeyCheckIncomplete:
        return QStringLiteral("%1 %2，没有发出请求。");
    case Fault::KeyCheckNotTokenService:
        return QStringLiteral(
            "平台地址有回复，但不是令牌服务的回复（HTTP %1）。请检查地址 bdhost。");
    case Fault::KeyCheckUnknownApiKey:
        return QStringLiteral("API Key 不对：平台不认识这个 API Key（unknown client id）。");
    case Fault::KeyCheckWrongSecretKey:
        return QStringLiteral("Secret Key 不对：平台认得这个 API Key，但 Secret Key 对不上（Client "
                              "authentication failed）。");
    case Fault::KeyCheckNoToken:
        return QStringLiteral("平台没有发放令牌（HTTP %1）。");
    case Fault::KeyCheckRefused:
        return QStringLiteral("平台没有发放令牌（%1）。");
    case Fault::NothingToStitch:
        return QStringLiteral("这个文件夹里没有 .jpg 图片，没有可拼接的内容。");
    case Fault::StitchTooLarge:
        return QStringLiteral(
            "拼接后的长图将有 %1 × %2 像素，超过 JPEG 每边 %3 像素的上限，请分几次"
            "拼接。");
    case Fault::GridCountBelowOne:
        return QStringLiteral("切割的段数和条数都至少要是 1。");
    case Fault::GridFinerThanPicture:
        return QStringLiteral("图片宽 %1 像素、高 %2 像素：段数不能多于高，条数不能多于宽。");
    }
    return {};
}

} // namespace

QString faultSentence(Fault fault, const QStringList& figures)
{
    // One pass over the pattern: a figure holding "%2" (a file name, a platform's message) is
    // never filled in turn.
    const QString p = pattern(fault);
    QString out;
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (p[i] == u'%' && i + 1 < p.size() && p[i + 1] >= u'1' && p[i + 1] <= u'9') {
            out += figures.value(p[i + 1].unicode() - u'1');
            ++i;
        } else {
            out += p[i];
        }
    }
    return out;
}

} // namespace qm
