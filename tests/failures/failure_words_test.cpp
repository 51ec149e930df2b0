// SPDX-License-Identifier: GPL-3.0-or-later
#include "failures/failure.h"
#include "failures/failure_words.h"
#include "failures/shared_faults.h"
#include "files/file_io.h"
#include "settings/secret_mask.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm {
namespace {

// Builds a network error with a fixed host and address, so the expected sentences can spell them
// out. What number means depends on the cause: with Silent, 60 is read as seconds; with
// ReplyTooLarge, 1024 is read as bytes.
net::NetworkError networkError(net::NetworkError::Cause cause, qint64 number = 0,
                               const QString& detail = {})
{
    net::NetworkError::Details d;
    d.cause = cause;
    d.host = QStringLiteral("aip.example.com");
    d.where = QStringLiteral("https://aip.example.com/oauth/2.0/token");
    d.number = number;
    d.detail = detail;
    return net::NetworkError(d);
}

// The failure sentences show paths with the system's own separators, so expected texts have to be
// built the same way. On Windows /p/a.png turns into \p\a.png; elsewhere it stays as it is.
QString native(const char* path)
{
    return QDir::toNativeSeparators(QString::fromUtf8(path));
}

// Compares whole sentences, not fragments, so a change to the wording, the punctuation or the
// order of the figures has to be made in this table too.
TEST(FailureWords, EachKindHasItsSentence)
{
    using Cause = net::NetworkError::Cause;
    // name only labels the row in a test report. The failure is built while the table is filled,
    // so an exception from a factory would end the test before the first row is compared.
    struct Case
    {
        const char* name;
        Failure failure;
        Failure::Kind kind;
        QString words;
    };
    // Rows with %1 or %2 in their own texts check that figures are filled in one pass. With "%2 步"
    // and 502, chained arg calls would insert the text first and then put 502 into its %2 as well.
    // For platform codes, the platform's text appears only when the meaning is Unknown: "internal
    // error" is left out, "%1 odd" is kept. In the last row the flag picks the verb: true asks to
    // fill the setting in, false to correct it and says why.
    const Case cases[] = {
        {"network refused", Failure::network(networkError(Cause::ConnectionRefused)),
         Failure::Kind::Network,
         QStringLiteral(
             "连不上 aip.example.com：网络不通，或对方拒绝了连接。请检查网络连接后再试。")},
        {"network silent", Failure::network(networkError(Cause::Silent, 60)),
         Failure::Kind::Network,
         QStringLiteral("aip.example.com 等了很久也没有回复。平台可能已经收到并计入了这次请求，所以"
                        "没有自动重发；请稍后再试。")},
        {"platform code",
         Failure::platform({PlatformMeaning::PlatformInternal,
                            QStringLiteral("282000"),
                            QStringLiteral("internal error"),
                            QStringLiteral("77"),
                            {}}),
         Failure::Kind::Platform,
         QStringLiteral("平台内部出错了。请过几分钟再试。（错误码 282000；log_id 77）")},
        {"platform code of a parameter we sent",
         Failure::platform({PlatformMeaning::BadParameter,
                            QStringLiteral("216100"),
                            QStringLiteral("param[option] invalid"),
                            {},
                            QStringLiteral("option")}),
         Failure::Kind::Platform,
         QStringLiteral("请求的参数不对：平台不接受参数 option。请检查输入的内容后再试。（错误码 "
                        "216100）")},
        {"platform code the table does not know: the platform's own text",
         Failure::platform(
             {PlatformMeaning::Unknown, QStringLiteral("999"), QStringLiteral("%1 odd"), {}, {}}),
         Failure::Kind::Platform,
         QStringLiteral("平台报告了一个本程序不认识的错误。请稍后再试；若一直如此，请把下面的错误码"
                        "和 log_id 告诉平台客服。（错误码 999：%1 odd）")},
        {"file read",
         Failure::file(Failure::FileStep::Read, QStringLiteral("/p/a.png"),
                       QStringLiteral("文件不存在")),
         Failure::Kind::File, QStringLiteral("无法读取 %1：文件不存在").arg(native("/p/a.png"))},
        {"file write",
         Failure::file(Failure::FileStep::Write, QStringLiteral("/p/a.jpg"),
                       QStringLiteral("没有权限")),
         Failure::Kind::File, QStringLiteral("无法写入 %1：没有权限").arg(native("/p/a.jpg"))},
        {"folder", Failure::file(Failure::FileStep::ListFolder, QStringLiteral("/p/in"), {}),
         Failure::Kind::File, QStringLiteral("无法读取文件夹：%1").arg(native("/p/in"))},
        {"picture",
         Failure::picture(QStringLiteral("a.png"), QStringLiteral("JPEG 图像数据已损坏")),
         Failure::Kind::Picture, QStringLiteral("a.png 不是能读取的图片：JPEG 图像数据已损坏")},
        {"picture over the limits",
         Failure::picture(
             QStringLiteral("a.png"),
             codec::CodecError(codec::CodecError::Cause::SidesOverLimit, {70000, 20, 0, 65535})),
         Failure::Kind::Picture,
         QStringLiteral(
             "a.png 不是能读取的图片：图片有 70000 × 20 像素，超过每边 65535 像素的上限")},
        {"encoder's write",
         Failure::file(Failure::FileStep::Write, QStringLiteral("/p/b.jpg"),
                       codec::CodecError(codec::CodecError::Cause::WriteFailed, {},
                                         QStringLiteral("磁盘已满"))),
         Failure::Kind::File,
         QStringLiteral("无法写入 %1：写入失败：磁盘已满").arg(native("/p/b.jpg"))},
        {"refused setting",
         Failure::refusedSetting(QStringLiteral("bdhost"), QStringLiteral("没有填写"),
                                 QStringLiteral("q.ini")),
         Failure::Kind::Setting, QStringLiteral("设置 bdhost 没有填写（q.ini）")},
        {"guard",
         Failure::guard(QStringLiteral("注意"), QStringLiteral("缺少区域坐标参数或其他问题.."),
                        QStringLiteral("左上角x坐标 不是整数")),
         Failure::Kind::Guard, QStringLiteral("左上角x坐标 不是整数")},
        {"stopped",
         Failure::stopped(QStringLiteral("图像去雾"), QStringLiteral("没有保存任何结果")),
         Failure::Kind::Stopped, QStringLiteral("已停止：图像去雾，没有保存任何结果")},
        {"cancelled", Failure::cancelled(DialogKind::Background), Failure::Kind::Cancelled,
         QStringLiteral("已取消：没有选择背景图片，没有写入任何文件")},
        {"entry, a whole number",
         Failure::entry(QStringLiteral("左上角y坐标"), QStringLiteral("12.5")),
         Failure::Kind::Entry, QStringLiteral("“左上角y坐标”处不是整数：12.5")},
        {"entry, a range",
         Failure::entry(QStringLiteral("去噪系数"), QStringLiteral("300"),
                        QStringLiteral(" 50 到 200 之间的整数")),
         Failure::Kind::Entry, QStringLiteral("去噪系数要是 50 到 200 之间的整数，现在是“300”")},
        {"paint program", Failure::program(QStringLiteral("/w/zarnik/mspaint.exe")),
         Failure::Kind::Program,
         QStringLiteral("无法启动画图程序 %1").arg(native("/w/zarnik/mspaint.exe"))},
        {"encoding",
         Failure::encoding(QStringLiteral("截图"), QStringLiteral("JPEG"),
                           codec::CodecError(codec::CodecError::Cause::WriteFailed, {},
                                             QStringLiteral("内存不足"))),
         Failure::Kind::Encoding, QStringLiteral("截图无法编码为 JPEG：写入失败：内存不足")},
        {"a step's fault, its figures filled once",
         stepRefused(QStringLiteral("%2 的请求"), QStringLiteral("平台说 %1")), Failure::Kind::Step,
         QStringLiteral("%2 的请求：平台说 %1")},
        {"a step's fault, a text figure before a number",
         replyNotJson(QStringLiteral("%2 步"), 502), Failure::Kind::Step,
         QStringLiteral(
             "%2 步的回复不是预期的格式（HTTP 502），可能是服务出了故障，或被网络中的设备"
             "拦截了。请稍后再试。")},
        {"a step's fault without figures", noPictureChosen(), Failure::Kind::Step,
         QStringLiteral("还没有选择图片：请先点“选择图片”")},
        {"settings still lacking after the gate",
         Failure::settingsNeeded(
             QStringLiteral("图像去雾"),
             {{QStringLiteral("bdhost"), QStringLiteral("API_KEYtx"),
               QStringLiteral("SECRET_KEYtx")},
              {{QStringLiteral("API_KEYtx"), QStringLiteral("没有填写"), true},
               {QStringLiteral("SECRET_KEYtx"), QStringLiteral("含有空格"), false}}}),
         Failure::Kind::SettingsNeeded,
         QStringLiteral(
             "“图像去雾”要用AI开放平台：请在设置里填上“图像特效”应用的 API Key（在平台"
             "控制台创建应用后可以看到），再改正“图像特效”应用的 Secret Key（它含有空格）。")},
    };
    // The loop uses EXPECT throughout, so one wrong sentence does not hide the rows after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.failure.kind(), c.kind);
        EXPECT_EQ(c.failure.reason(), c.words);
        // what() has to carry the same sentence as UTF-8 bytes, so code that reads only what()
        // loses nothing.
        EXPECT_EQ(QString::fromUtf8(c.failure.what()), c.words);
    }
}

// Covers the values a failure carries beside its sentence: the setting to offer, the box's title
// and text, the subject and the network error itself.
TEST(FailureWords, ValuesCarryWhatTheDispatcherAndTheGuardsNeed)
{
    // The second argument ties the platform's refusal to the setting that caused it, and setting()
    // hands that name back.
    const Failure keys = Failure::platform(
        {PlatformMeaning::WrongSecretKey, QStringLiteral("invalid_client"), {}, {}, {}},
        QStringLiteral("SECRET_KEYtx"));
    EXPECT_EQ(keys.setting(), QStringLiteral("SECRET_KEYtx"));
    // Refused after the dialog was offered already: nothing more to offer.
    EXPECT_TRUE(Failure::refusedSetting(QStringLiteral("kthost"), QStringLiteral("没有填写"), {})
                    .setting()
                    .isEmpty());
    // A guard keeps three texts apart. Title and box text are what the user's box shows, while the
    // third argument, here "x", becomes reason(), as the guard row of the sentence table shows.
    const Failure guard = Failure::guard(QStringLiteral("提示"), QStringLiteral("失败，再来一次."),
                                         QStringLiteral("x"));
    EXPECT_EQ(guard.boxTitle(), QStringLiteral("提示"));
    EXPECT_EQ(guard.boxText(), QStringLiteral("失败，再来一次."));
    // The subject of a network failure is the bare host, not the full address the error also
    // holds.
    const Failure network = Failure::network(networkError(net::NetworkError::Cause::HostNotFound));
    EXPECT_EQ(network.subject(), QStringLiteral("aip.example.com"));
    // ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(network.networkError().has_value());
    EXPECT_EQ(network.networkError()->kind(), net::NetworkError::Kind::HostNotFound);
}

// Puts secrets into different places: the middle of a sentence, a key=value pair, the query of an
// address and a file path. Masking that covered only one factory or one form would fail here.
TEST(FailureWords, SecretsAreMaskedInEveryKind)
{
    // Registered before the failures are built, so the test holds whether a text is masked when
    // the failure is made or when it is read. The other secret, s3cretKey9, is never registered:
    // it has to be recognised by the client_secret= in front of it.
    maskFromNowOn(QStringLiteral("24.handedOutToken.2592000"));
    const Failure failures[] = {
        stepRefused(QStringLiteral("绘画 SDK 的令牌请求"),
                    QStringLiteral("平台说 24.handedOutToken.2592000 已过期")),
        Failure::platform({PlatformMeaning::Unknown,
                           QStringLiteral("7"),
                           QStringLiteral("无效的请求 client_secret=s3cretKey9"),
                           {},
                           {}}),
        Failure::guard(QStringLiteral("提示"), QStringLiteral("失败，再来一次."),
                       QStringLiteral("https://h/x?access_token=24.handedOutToken.2592000")),
        Failure::file(Failure::FileStep::Read, QStringLiteral("/tmp/24.handedOutToken.2592000"),
                      QStringLiteral("文件不存在")),
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.reason().toStdString());
        // Only the middle of the token is searched for, so a mask that leaves its first or last
        // digits visible would still pass.
        EXPECT_FALSE(f.reason().contains(QStringLiteral("handedOutToken")));
        EXPECT_FALSE(f.reason().contains(QStringLiteral("s3cretKey9")));
        // Without this check, a reason that dropped the whole text would pass as well. The mask
        // has to stand where the secret was.
        EXPECT_TRUE(f.reason().contains(QStringLiteral("***")));
    }
}

TEST(FailureWords, NetworkCausesNameTheAddressOnceAndNeverTheQuery)
{
    using Cause = net::NetworkError::Cause;
    // The detail goes in brackets after the cause, while the number, 1 here, does not appear in
    // the sentence. The advice at the end names the setting bdhost, which holds the address to
    // check.
    EXPECT_EQ(
        unreachablePlatform(
            networkError(Cause::ConnectionRefused, 1, QStringLiteral("Connection refused"))),
        QStringLiteral("连不上平台：连接被拒绝（Connection refused）：https://aip.example.com/"
                       "oauth/2.0/token。请检查地址 bdhost 和网络。"));
    // The same error gives two texts: networkCause states the 60 seconds and the full address,
    // whereas the sentence of Failure::network names only the host and leaves the figure out.
    EXPECT_EQ(networkCause(networkError(Cause::Silent, 60)),
              QStringLiteral("60 秒内没有收到数据：https://aip.example.com/oauth/2.0/token"));
    // The number is the cap in bytes that the reply went past, not the size of the reply.
    EXPECT_EQ(
        networkCause(networkError(Cause::ReplyTooLarge, 1024)),
        QStringLiteral("回复超过 1024 字节，已中止：https://aip.example.com/oauth/2.0/token"));
}

// A stutter arises when the cause repeats what the sentence around it already says, such as "无法读取"
// or the path. The counts below therefore ask for exactly one, not for at least one.
TEST(FailureWords, AFileThatCannotBeReadIsNamedOnceWithoutStutter)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone.png"));
    // Two different reasons to fail: a file that was never created and a folder, which exists but
    // cannot be read as a file.
    for (const QString& path : {missing, dir.path()}) {
        try {
            // The returned bytes are of no interest. Reaching the next line means nothing was
            // thrown, and that is recorded as a failure without ending the loop.
            readWholeFile(path);
            ADD_FAILURE() << "expected a failure for " << path.toStdString();
        } catch (const Failure& f) {
            SCOPED_TRACE(f.reason().toStdString());
            EXPECT_EQ(f.kind(), Failure::Kind::File);
            EXPECT_EQ(f.reason().count(QStringLiteral("无法读取")), 1);
            // Counted in native form, because that is how the sentence prints the path. On Windows
            // a search with forward slashes would find nothing.
            EXPECT_EQ(f.reason().count(QDir::toNativeSeparators(path)), 1);
            // cause() is the part a caller may place in a sentence of its own, so it must not
            // bring the path along.
            EXPECT_FALSE(f.cause().contains(QDir::toNativeSeparators(path)));
        }
    }
}

} // namespace
} // namespace qm
