// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/effects.h"
#include "cloud/picture_fit.h"
#include "cloud/platform_errors.h"
#include "cloud/service_limits.h"
#include "cloud_fixture.h"
#include "core/catalogue.h"
#include "support/picture_files.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace qm::cloud::test {
namespace {

// Presses the program's buttons against a fake platform and checks both ends of the exchange: the
// requests that arrived, and what the user then reads, waits for and finds saved. A test first
// scripts the replies for a service path, then presses a handler by its name, and last reads the
// recorded requests and the desktop's statuses and pauses. press() hands back the text of a
// failure, and an empty string where there was none. Each table row builds its own Conversation,
// so tokens, requests and statuses of one row never count towards the next. The fitting tests
// follow the same path with pictures made on the spot, and the last test reads the table of limits
// without sending anything.
const QByteArray kDehaze = "/rest/2.0/image-process/v1/dehaze";
const QByteArray kStyleTrans = "/rest/2.0/image-process/v1/style_trans";
const QByteArray kDenoise = "/rest/2.0/image-process/v1/denoise";
// Published at 4 MB of Base64 and 4096 px a side: the service whose limits the fitting tests meet.
const QByteArray kDocRepair = "/rest/2.0/image-process/v1/doc_repair";
const QByteArray kToken = "/oauth/2.0/token";

// The text goes into the JSON as it is, so it must hold no quote or backslash. The fixed log_id is
// what the first test looks for in the message shown to the user.
ScriptedReply platformError(const QByteArray& code, const QByteArray& text = "platform says no")
{
    // A code that starts with a digit goes out as a JSON number and anything else as a string: 18
    // stays 18, abc becomes "abc". Just the first character is looked at, so the code must not be
    // empty.
    const QByteArray quoted = code.front() >= '0' && code.front() <= '9' ? code : '"' + code + '"';
    return ScriptedReply::json("{\"error_code\": " + quoted + ", \"error_msg\": \"" + text +
                               "\", \"log_id\": 4410983211}");
}

// Undoes the form encoding from the outside in, to give the bytes of the picture file as the
// service would see them. A request without the field gives an empty array, which fails the
// comparisons with a real picture.
QByteArray sentPicture(const RecordedRequest& request)
{
    // Plus signs turn into spaces before the percent signs are decoded: a Base64 plus arrives as
    // %2B and must survive. A plus sent bare becomes a space, which fromBase64 skips, so a sender
    // that forgets to escape it shows up as damaged bytes.
    QByteArray field = request.formField("image").value_or(QByteArray());
    return QByteArray::fromBase64(QByteArray::fromPercentEncoding(field.replace('+', ' ')));
}

// Counts pauses of exactly 1000 ms. A wait of two seconds taken in one piece counts as none, so
// this also checks that waits are cut into steps the countdown can show.
int pausesOfOneSecond(const qm::test::ScriptedDesktop& desktop)
{
    return int(
        std::count(desktop.pauses.begin(), desktop.pauses.end(), std::chrono::milliseconds(1000)));
}

// A picture is chosen and one answer for the save dialog is queued, enough for one press to run
// from the button to the saved file. The fitting tests choose another picture afterwards, and that
// later choice is the one sent.
struct Conversation : CloudFixture
{
    Conversation()
    {
        chooseCat();
        t.desktop.saveAnswers << t.path(QStringLiteral("out.png"));
    }
    // Tells whether a result reached the path queued above; after a failure there must be no file
    // there.
    bool saved() const { return QFile::exists(t.path(QStringLiteral("out.png"))); }
};

// The service gives the same error however often it is asked, so the counts show where the program
// gives up. Code 18 is asked once and retried three times, which makes 4 requests and 1 + 2 + 4 =
// 7 seconds. Code 110 gets one new token and one more try, so 2 and 2. Code 282000 gets a single
// retry after 2 seconds.
TEST(PlatformConversation, EveryCodeOfTheTableGetsItsSentenceItsRecoveryAndItsRequestCount)
{
    struct Row
    {
        QByteArray code;
        const char* sentence;
        std::size_t requests; // to the service
        // Requests to the token address. A number above 1 means that the first token was thrown
        // away and another was asked for.
        std::size_t tokens;
        int waitedSeconds; // on the status line's countdown
    };
    const Row rows[] = {
        {"4", "请求太频繁", 4, 1, 1 + 2 + 4},
        {"18", "请求太频繁", 4, 1, 1 + 2 + 4},
        {"17", "今天的免费额度已经用完", 1, 1, 0},
        {"19", "总额度已经用完", 1, 1, 0},
        {"6", "还没有开通这项服务", 1, 1, 0},
        {"13", "应用或它的认证有误", 1, 1, 0},
        {"14", "应用或它的认证有误", 1, 1, 0},
        {"15", "应用或它的认证有误", 1, 1, 0},
        {"110", "访问令牌无效或已过期", 2, 2, 0},
        {"111", "访问令牌无效或已过期", 2, 2, 0},
        {"100", "请求的参数不对", 1, 1, 0},
        {"216100", "请求的参数不对", 1, 1, 0},
        {"216101", "请求的参数不对", 1, 1, 0},
        {"282003", "请求的参数不对", 1, 1, 0},
        {"216200", "图片是空的", 1, 1, 0},
        {"216201", "图片格式不受支持", 1, 1, 0},
        {"216202", "图片太大或太小", 1, 1, 0},
        {"282000", "平台内部出错了", 2, 1, 2},
        {"1", "平台内部出错了", 2, 1, 2},
        {"2", "平台内部出错了", 2, 1, 2},
        {"216630", "没能从这张图片里识别出内容", 1, 1, 0},
        {"282810", "没能从这张图片里识别出内容", 1, 1, 0},
        {"987654", "本程序不认识的错误", 1, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("error_code " + row.code.toStdString());
        Conversation f;
        // handle() answers every request in the same way, where script() queues single replies. A
        // retry too many therefore meets the same error again and shows in the request count.
        f.platform.handle(kDehaze, [&](const RecordedRequest&) {
            return platformError(row.code, "Open api says: " + row.code);
        });
        const QString reason = f.press(QStringLiteral("quwu"));
        EXPECT_TRUE(reason.contains(QString::fromUtf8(row.sentence))) << reason.toStdString();
        EXPECT_TRUE(reason.contains(QStringLiteral("错误码 ") + QString::fromLatin1(row.code)));
        EXPECT_TRUE(reason.contains(QStringLiteral("log_id 4410983211"))) << reason.toStdString();
        // The platform's own words only where we have none of our own.
        EXPECT_EQ(reason.contains(QStringLiteral("Open api says")), row.code == "987654");
        EXPECT_EQ(f.platform.requestsTo(kDehaze).size(), row.requests);
        EXPECT_EQ(f.platform.requestsTo(kToken).size(), row.tokens);
        // Nothing is saved in these rows, so the pause that follows a save is missing and the
        // number is the countdown alone.
        EXPECT_EQ(pausesOfOneSecond(f.t.desktop), row.waitedSeconds);
        EXPECT_FALSE(f.saved());
    }
}

TEST(PlatformConversation, RefusedKeysSayWhichKeyAndPointToTheSettings)
{
    struct Row
    {
        const char* what;
        // Runs on the fresh fixture before the button is pressed, since the fake has to know which
        // key to refuse by the time the token is asked for.
        std::function<void(Conversation&)> arrange;
        const char* sentence;
        QString setting;
    };
    const Row rows[] = {
        {"unknown API key",
         [](Conversation& f) { f.platform.refuseClient(f.t.settings.API_KEYtx.toLatin1()); },
         "API Key 不对", QStringLiteral("API_KEYtx")},
        {"wrong secret key",
         [](Conversation& f) {
             // The fake now expects a secret other than the one in the settings, while the API key
             // stays known. That separates this row from the one above, and each must name its own
             // key.
             f.platform.requireSecret(f.t.settings.API_KEYtx.toLatin1(), "the-right-one");
         },
         "Secret Key 不对", QStringLiteral("SECRET_KEYtx")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Conversation f;
        row.arrange(f);
        try {
            // Called directly and not through press(), which gives back only the text: the Failure
            // itself carries the setting that the message should lead to.
            f.handlers.value(QStringLiteral("quwu"))(*f.t.wb);
            // Reached only if the handler returns normally; without it a run that does not fail
            // would pass with nothing checked.
            ADD_FAILURE() << "expected a failure";
        } catch (const Failure& failure) {
            EXPECT_TRUE(failure.reason().contains(QString::fromUtf8(row.sentence)))
                << failure.reason().toStdString();
            EXPECT_TRUE(failure.reason().contains(QStringLiteral("去设置")));
            EXPECT_EQ(failure.setting(), row.setting);
            // The message is shown to the user and may be copied elsewhere, so the secret must not
            // be quoted in it.
            EXPECT_FALSE(failure.reason().contains(f.t.settings.SECRET_KEYtx));
        }
        // Without a token the picture handlers stop, so the service itself is never asked.
        EXPECT_TRUE(f.platform.requestsTo(kDehaze).empty());
    }
}

TEST(PlatformConversation, AnExpiredTokenIsReplacedOnceAndTheRequestSentAgain)
{
    Conversation f;
    // The two replies are used up in order: the first request is refused, the second gets the
    // picture.
    f.platform.script(kDehaze, platformError("110", "Access token invalid or no longer valid"));
    f.platform.script(kDehaze, pictureReply("image", "dehazed"));
    ASSERT_EQ(f.press(QStringLiteral("quwu")), QString());

    const auto tokens = f.platform.issuedTokens();
    const auto calls = f.platform.requestsTo(kDehaze);
    // ASSERT and not EXPECT, because the lines below index both lists and would read past the end
    // of a shorter one.
    ASSERT_EQ(tokens.size(), 2u);
    ASSERT_EQ(calls.size(), 2u);
    // Each call is matched with the token of its turn. Had the old token been used again, the
    // second comparison would fail although a picture came back.
    EXPECT_EQ(calls[0].query, "access_token=" + tokens[0].token);
    EXPECT_EQ(calls[1].query, "access_token=" + tokens[1].token);
    // Only the token in the query may change; the picture and its parameters go out again exactly
    // as before.
    EXPECT_EQ(calls[1].body, calls[0].body);
    EXPECT_EQ(fileBytes(f.t.path(QStringLiteral("out.png"))), "dehazed");
    // One notice for one replacement: a second line would mean that the token was asked for again
    // without need, or that the user was told twice.
    EXPECT_TRUE(f.t.desktop.statuses.filter(QStringLiteral("重新申请令牌")).size() == 1)
        << f.t.desktop.statuses.join(u'\n').toStdString();
}

TEST(PlatformConversation, TooManyRequestsBacksOffOneTwoFourSecondsWithACountdown)
{
    Conversation f;
    // Three refusals are as many as the program puts up with. The fourth request is its last try,
    // so this is the longest run that still ends with a saved picture.
    for (int i = 0; i < 3; ++i) {
        f.platform.script(kDehaze, platformError("18", "Open api qps request limit reached"));
    }
    f.platform.script(kDehaze, pictureReply("image", "dehazed"));
    ASSERT_EQ(f.press(QStringLiteral("quwu")), QString());
    EXPECT_EQ(f.platform.requestsTo(kDehaze).size(), 4u);
    EXPECT_EQ(f.platform.requestsTo(kToken).size(), 1u);
    EXPECT_TRUE(f.saved());

    // Each second of each wait is on the status line before it is waited: 1, then 2 1, then
    // 4 3 2 1.
    QStringList countdown;
    for (const QString& line : f.t.desktop.statuses) {
        if (line.contains(QStringLiteral("请求太频繁"))) {
            // Takes what follows the last full-width comma, which leaves just the seconds and
            // drops the part that names the retry.
            countdown << line.section(QStringLiteral("，"), -1);
        }
    }
    EXPECT_EQ(countdown, QStringList({"1 秒后再试…", "2 秒后再试…", "1 秒后再试…", "4 秒后再试…",
                                      "3 秒后再试…", "2 秒后再试…", "1 秒后再试…"}));
    // 1 + 2 + 4 seconds of waiting, and one more pause of the same length that has nothing to do
    // with the retries.
    EXPECT_EQ(pausesOfOneSecond(f.t.desktop), 7 + 1) << "and the second after saving";
    // The third retry is waited for during 4 seconds, and each second writes its own status line
    // with the number of the retry in it.
    EXPECT_TRUE(f.t.desktop.statuses.filter(QStringLiteral("第 3 次重试")).size() == 4);
}

// Once the connection is lost the program cannot tell whether the platform had already done the
// work, so it must leave a second try to the user. The two faults cover a loss before the reply
// and one in the middle of it.
TEST(PlatformConversation, ADroppedConnectionIsNeverRepeatedAndSaysSo)
{
    for (const auto fault :
         {ScriptedReply::Fault::DropBeforeReply, ScriptedReply::Fault::CloseMidBody}) {
        SCOPED_TRACE(int(fault));
        Conversation f;
        ScriptedReply dropped = pictureReply("image", "dehazed");
        dropped.fault = fault;
        // Each request gets the same broken reply, so a silent repeat would be counted as a second
        // request below and not go unnoticed.
        f.platform.handle(kDehaze, [dropped](const RecordedRequest&) { return dropped; });
        const QString reason = f.press(QStringLiteral("quwu"));
        EXPECT_TRUE(reason.contains(QStringLiteral("没有自动重发"))) << reason.toStdString();
        EXPECT_TRUE(reason.contains(QStringLiteral("127.0.0.1")));
        EXPECT_FALSE(reason.contains(QStringLiteral("/rest/"))) << "host only";
        // The address of the request carries the token in its query, so quoting the whole address
        // in the message would give it away.
        EXPECT_FALSE(reason.contains(QStringLiteral("access_token")));
        EXPECT_EQ(f.platform.requestsTo(kDehaze).size(), 1u);
        EXPECT_FALSE(f.saved());
    }
}

// Each row breaks the exchange in another place: the address, the name, the time, the form of the
// reply or its content. The user must get a sentence that fits, and no part of the request's
// credentials.
TEST(PlatformConversation, NetworkFailuresAndStrangeRepliesReadAsSentences)
{
    struct Row
    {
        const char* what;
        std::function<void(Conversation&)> arrange;
        const char* sentence;
    };
    const Row rows[] = {
        {"nothing listens",
         [](Conversation& f) {
             // The address is changed in the settings before the press, so the program meets a
             // port where no one answers and the fake sees no request.
             f.t.settings.bdhost = QString::fromLatin1(FakePlatform::closedPortUrl());
         },
         "连不上 127.0.0.1"},
        {"name not found",
         [](Conversation& f) {
             // The ending .invalid is reserved and never resolves, so the lookup fails on any
             // network.
             f.t.settings.bdhost = QStringLiteral("https://no-such-host.invalid");
         },
         "找不到服务器 no-such-host.invalid"},
        {"time limit",
         [](Conversation& f) {
             // The limit of 1 second has to stay well below the delay of 3 seconds, or the picture
             // would arrive in time and nothing would fail. This row waits in real time, unlike
             // the countdowns, which are only recorded.
             f.t.http.setInactivityLimit(std::chrono::seconds(1));
             ScriptedReply slow = pictureReply("image", "late");
             slow.delay = std::chrono::seconds(3);
             f.platform.script(kDehaze, slow);
         },
         "等了很久也没有回复"},
        {"an HTML page instead of JSON",
         [](Conversation& f) {
             // Both the status and the body are wrong here. The sentence must give the HTTP
             // status, since a page that is not JSON has no error code to show.
             ScriptedReply page = ScriptedReply::json("<html>502 Bad Gateway</html>", 502);
             page.contentType = "text/html";
             f.platform.script(kDehaze, page);
         },
         "不是预期的格式（HTTP 502）"},
        {"JSON without the result or a code",
         [](Conversation& f) { f.platform.script(kDehaze, ScriptedReply::json("{}")); },
         "缺少 image"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Conversation f;
        row.arrange(f);
        const QString reason = f.press(QStringLiteral("quwu"));
        EXPECT_TRUE(reason.contains(QString::fromUtf8(row.sentence))) << reason.toStdString();
        EXPECT_FALSE(reason.contains(QStringLiteral("access_token=")));
        EXPECT_FALSE(reason.contains(QStringLiteral("client_secret")));
        // The first two rows never reach the fake, and the others reach the service once. A second
        // request would mean that a timeout or a strange reply had been repeated.
        EXPECT_LE(f.platform.requestsTo(kDehaze).size(), 1u);
    }
}

// The name is taken from the platform's own text: param[option] in the reply must come out as
// option in the sentence, so the user knows which entry to change.
TEST(PlatformConversation, AParameterErrorNamesTheFieldThePlatformNamed)
{
    Conversation f;
    f.t.entries.setText(Entry::Denoise, QStringLiteral("900"));
    f.platform.script(kDenoise, platformError("216100", "param[option] out of range"));
    const QString reason = f.press(QStringLiteral("quzao"));
    EXPECT_TRUE(reason.contains(QStringLiteral("平台不接受参数 option"))) << reason.toStdString();
}

// ---- Fitting pictures to each service's limits ---------------------------------------------

QImage decoded(const QByteArray& bytes)
{
    // The buffer is not opened here because QImageReader opens a closed device itself. It has to
    // outlive the reader that reads from it.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Gives a null image for bytes that are no picture, and applies no EXIF orientation, so the
    // size is that of the pixels as sent.
    return reader.read();
}

TEST(PictureFitting, AnOversizedPictureArrivesWithinTheLimitsAndTheFileStaysAsItWas)
{
    Conversation f;
    f.platform.script(kDocRepair, pictureReply("result", "repaired"));
    // Only the sides are over the limit: one flat colour makes a small PNG, so the limit on bytes
    // plays no part.
    const QByteArray big = qm::test::encode(qm::test::solidImage(6000, 4000, Qt::darkCyan), "PNG");
    const QString path = f.t.writeFile(QStringLiteral("big.png"), big);
    f.t.choose(path);
    ASSERT_EQ(f.press(QStringLiteral("qudiwen")), QString());

    const auto calls = f.platform.requestsTo(kDocRepair);
    ASSERT_EQ(calls.size(), 1u);
    const QImage arrived = decoded(sentPicture(calls[0]));
    // The longer side goes to the limit and the other follows: 4000 x 4096 / 6000 = 2730.67,
    // rounded to 2731.
    EXPECT_EQ(arrived.size(), QSize(4096, 2731));
    EXPECT_TRUE(f.t.desktop.statuses.contains(
        QStringLiteral("图片 6000×4000 超过该服务的 4096 像素上限，已缩小到 4096×2731 后发送")))
        << f.t.desktop.statuses.join(u'\n').toStdString();
    // The smaller copy is for sending only; the user's file must keep every byte.
    EXPECT_EQ(fileBytes(path), big);
}

TEST(PictureFitting, AnExifTurnedPhotoOverTheLimitArrivesUprightAndWithinIt)
{
    // Four colours, one a quadrant, so a turn the wrong way or a mirror shows; stored 4800 x 1200
    // as a camera writes it, with the turn only in its EXIF orientation.
    QImage stored(4800, 1200, QImage::Format_RGB32);
    const QColor quadrants[2][2] = {{Qt::red, Qt::green}, {Qt::blue, Qt::yellow}};
    QPainter painter(&stored);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            // Each quadrant is 2400 x 600, so row 1, column 1 starts at (2400, 600) and fills the
            // lower right one.
            painter.fillRect(column * 2400, row * 600, 2400, 600, quadrants[row][column]);
        }
    }
    // Painting must be finished before the image is read for encoding.
    painter.end();
    const QByteArray jpeg = qm::test::encode(stored, "JPEG", 90);

    struct Row
    {
        int orientation;
        // The size as the user sees it, after the turn, which for 6 and 8 swaps the sides. 3 is a
        // half turn and keeps them.
        QSize shown;
        // 4800 becomes 4096, and 1200 x 4096 / 4800 is exactly 1024, so no rounding blurs the
        // comparison.
        QSize sent;
    };
    const Row rows[] = {
        {3, {4800, 1200}, {4096, 1024}},
        {6, {1200, 4800}, {1024, 4096}},
        {8, {1200, 4800}, {1024, 4096}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.orientation);
        Conversation f;
        f.platform.script(kDocRepair, pictureReply("result", "repaired"));
        // The same JPEG with another orientation written into it: the stored pixels are equal in
        // all rows, and only the EXIF value asks for a different result.
        const QByteArray file = qm::test::withExifOrientation(jpeg, row.orientation);
        const QString path = f.t.writeFile(QStringLiteral("camera.jpg"), file);
        f.t.choose(path);
        ASSERT_EQ(f.press(QStringLiteral("qudiwen")), QString());

        const auto calls = f.platform.requestsTo(kDocRepair);
        ASSERT_EQ(calls.size(), 1u);
        const QByteArray sent = sentPicture(calls[0]);
        EXPECT_LE(platform::base64Size(sent.size()), 4 * 1024 * 1024);
        // Upright in its pixels: read without any orientation applied.
        QBuffer buffer;
        buffer.setData(sent);
        QImageReader reader(&buffer);
        reader.setAutoTransform(false);
        const QImage arrived = reader.read();
        ASSERT_EQ(arrived.size(), row.sent);
        // The full-size original turned as a viewer would show it, to be compared by colour with
        // what was sent.
        const QImage expected = qm::test::shownAs(stored, row.orientation);
        // The points are the centres of the quadrants, far from the edges where scaling and JPEG
        // mix the colours. They are fractions because the two images differ in size: for
        // orientation 6, (0.25, 0.75) is (256, 3072) in the 1024 x 4096 picture sent and (300,
        // 3600) in the expected 1200 x 4800.
        for (const QPointF at :
             {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
            EXPECT_TRUE(qm::test::colourNear(arrived, int(at.x() * arrived.width()),
                                             int(at.y() * arrived.height()),
                                             expected.pixelColor(int(at.x() * expected.width()),
                                                                 int(at.y() * expected.height()))));
        }
        // The status must name the size after the turn, 1200×4800 for a photo on its side, not the
        // stored one that the user never sees.
        const QString size = [](QSize s) {
            return QStringLiteral("%1×%2").arg(s.width()).arg(s.height());
        }(row.shown);
        EXPECT_FALSE(
            f.t.desktop.statuses.filter(QStringLiteral("图片 %1 超过").arg(size)).isEmpty())
            << f.t.desktop.statuses.join(u'\n').toStdString();
        EXPECT_EQ(fileBytes(path), file);
    }
}

// Nothing needs to change, so nothing may be encoded anew: even the same size at the same quality
// would lose detail in a JPEG. 4096 / 1024 is exactly 4, the greatest aspect both services take,
// so the limit itself still has to count as allowed.
TEST(PictureFitting, APictureWithinTheLimitsArrivesByteForByte)
{
    for (const QByteArray& service : {kDehaze, kStyleTrans}) {
        SCOPED_TRACE(service.toStdString());
        Conversation f;
        f.platform.handle(service,
                          [](const RecordedRequest&) { return pictureReply("image", "done"); });
        // Within the limits in every respect, if at their edges.
        const QByteArray jpeg = qm::test::encode(qm::test::gradientImage(4096, 1024), "JPEG", 80);
        f.t.choose(f.t.writeFile(QStringLiteral("edge.jpg"), jpeg));
        ASSERT_EQ(f.press(service == kDehaze ? QStringLiteral("quwu") : QStringLiteral("Tx2warm")),
                  QString());
        const auto calls = f.platform.requestsTo(service);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(sentPicture(calls[0]), jpeg);
        // Both notices about a changed picture end in these words, so none may appear when the
        // file goes out as it is.
        EXPECT_TRUE(f.t.desktop.statuses.filter(QStringLiteral("后发送")).isEmpty());
    }
}

TEST(PictureFitting, AServiceWithThePublishedTenMegabytesGetsABigPhotoUnchanged)
{
    // 4800 x 3200 was once scaled to 4096 px and recompressed; colourize takes up to 5000 px.
    Conversation f;
    f.platform.script("/rest/2.0/image-process/v1/colourize", pictureReply("image", "coloured"));
    // The longer side lies between the 4096 px of document repair and the 5000 px allowed here. A
    // single limit shared by all services would shrink this picture and fail the comparison of
    // bytes.
    const QByteArray jpeg = qm::test::encode(qm::test::gradientImage(4800, 3200), "JPEG", 85);
    f.t.choose(f.t.writeFile(QStringLiteral("photo.jpg"), jpeg));
    ASSERT_EQ(f.press(QStringLiteral("HeibaiTXShangse")), QString());
    const auto calls = f.platform.requestsTo("/rest/2.0/image-process/v1/colourize");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(sentPicture(calls[0]), jpeg);
    EXPECT_TRUE(f.t.desktop.statuses.filter(QStringLiteral("后发送")).isEmpty());
}

TEST(PictureFitting, AnAreaLimitIsMetByScalingUntilWidthTimesHeightFits)
{
    // Enlarge takes width x height <= 2000 x 2000, whatever the sides: 2400 x 1800 is over it.
    const QByteArray enlarge = "/rest/2.0/image-process/v1/image_quality_enhance";
    Conversation f;
    f.platform.script(enlarge, pictureReply("image", "enlarged"));
    // 2400 x 1800 is 4,320,000 pixels against 4,000,000 allowed. The sides have to shrink by the
    // square root of the ratio, about 0.962, which gives roughly 2309 x 1732.
    const QByteArray png = qm::test::encode(qm::test::gradientImage(2400, 1800), "PNG");
    const QString path = f.t.writeFile(QStringLiteral("wide.png"), png);
    f.t.choose(path);
    ASSERT_EQ(f.press(QStringLiteral("Wusunfangda")), QString());
    const auto calls = f.platform.requestsTo(enlarge);
    ASSERT_EQ(calls.size(), 1u);
    const QSize arrived = decoded(sentPicture(calls[0])).size();
    EXPECT_LE(qint64(arrived.width()) * arrived.height(), 2000 * 2000);
    // The lower bound leaves about one percent for rounding to whole pixels. Without it, a picture
    // shrunk far too much would pass as well.
    EXPECT_GT(qint64(arrived.width()) * arrived.height(), 1990 * 1990) << "no smaller than needed";
    // Both sides must shrink by the same factor; the small tolerance covers their rounding.
    EXPECT_NEAR(double(arrived.width()) / arrived.height(), 4.0 / 3.0, 0.002);
    EXPECT_FALSE(
        f.t.desktop.statuses.filter(QStringLiteral("图片 2400×1800 超过该服务的 400 万像素上限"))
            .isEmpty())
        << f.t.desktop.statuses.join(u'\n').toStdString();
    EXPECT_EQ(fileBytes(path), png);
}

TEST(PictureFitting, TooManyBytesAreRecompressedUntilTheyFit)
{
    // Noise does not compress: about 7 MB of PNG, over document repair's 4 MB of Base64.
    QImage noise(1600, 1500, QImage::Format_RGB32);
    // A fixed seed gives the same noise in each run, so the encoded size does not vary.
    QRandomGenerator random(16);
    for (int y = 0; y < noise.height(); ++y) {
        // Format_RGB32 keeps each pixel in 32 bits, so a line can be written as whole numbers
        // instead of through slower calls for each pixel.
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            // The top byte must be ff in this format; the mask leaves 24 random bits for the three
            // colours.
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
        }
    }
    const QByteArray png = qm::test::encode(noise, "PNG");
    // Makes sure of the premise: if the PNG already fitted, it could go out unchanged and the test
    // would show nothing about recompression.
    ASSERT_GT(platform::base64Size(png.size()), 4 * 1024 * 1024);
    Conversation f;
    f.platform.script(kDocRepair, pictureReply("result", "repaired"));
    f.t.choose(f.t.writeFile(QStringLiteral("noise.png"), png));
    ASSERT_EQ(f.press(QStringLiteral("qudiwen")), QString());
    const auto calls = f.platform.requestsTo(kDocRepair);
    ASSERT_EQ(calls.size(), 1u);
    const QByteArray sent = sentPicture(calls[0]);
    EXPECT_LE(platform::base64Size(sent.size()), 4 * 1024 * 1024);
    // Every JPEG begins with these two bytes. The file chosen was a PNG, so they show that the
    // format was changed and not just the size.
    EXPECT_TRUE(sent.startsWith("\xff\xd8")) << "sent as JPEG";
    // Staying under the limit is not enough: the bytes must still be a whole picture that can be
    // read.
    EXPECT_FALSE(decoded(sent).isNull());
    EXPECT_FALSE(f.t.desktop.statuses.filter(QStringLiteral("MB 上限")).isEmpty());
}

// Each picture breaks one rule while keeping its neighbours. 9 x 30 is under the least side of 10
// but its aspect of 3.3 is allowed; 500 x 100 has sides enough, but an aspect of 5 where 4 is the
// most.
TEST(PictureFitting, WhatCannotBeFittedStopsBeforeAnyRequest)
{
    struct Row
    {
        const char* what;
        QByteArray file;
        const char* handler;
        const char* sentence;
    };
    const Row rows[] = {
        {"too small for dehaze", qm::test::encode(qm::test::gradientImage(9, 30), "PNG"), "quwu",
         "太小"},
        {"too small for document repair", qm::test::encode(qm::test::gradientImage(49, 150), "PNG"),
         "qudiwen", "太小"},
        {"too narrow for style transfer",
         qm::test::encode(qm::test::gradientImage(500, 100), "PNG"), "Tx2warm", "太狭长"},
        {"not a picture", "just some notes, not a picture", "quwu", "不是能识别的图片"},
        {"an empty file", {}, "HeibaiTXShangse", "不是能识别的图片"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Conversation f;
        // The name ends in .png whatever the content, so the last two rows can only be turned away
        // by what is in the file.
        f.t.choose(f.t.writeFile(QStringLiteral("odd.png"), row.file));
        const QString reason = f.press(QString::fromLatin1(row.handler));
        EXPECT_TRUE(reason.contains(QString::fromUtf8(row.sentence))) << reason.toStdString();
        // The list holds token requests too, so an empty one shows that the picture is checked
        // before anything goes out.
        EXPECT_TRUE(f.platform.requests().empty()) << "not even a token";
    }
}

TEST(ServiceLimits, EveryPictureServiceHasARowAndTheKnownFiguresAreThePublishedOnes)
{
    using platform::LimitSource;
    // These figures are written out again here on purpose: a slip in the table would otherwise
    // move the fitting tests and the program together.
    const auto style = platform::limitsFor(QString::fromLatin1(kStyleTrans));
    EXPECT_EQ(style.maxBase64Bytes, 10 * 1024 * 1024);
    EXPECT_EQ(style.minSide, 10);
    EXPECT_EQ(style.maxSide, 5000);
    EXPECT_EQ(style.maxAspect, 4.0);
    EXPECT_EQ(style.sideSource, LimitSource::Published);
    // The overview page of 2025-04-07 is newer than the SDK pages' 4 MB and 4096 px for dehaze.
    const auto dehaze = platform::limitsFor(QString::fromLatin1(kDehaze));
    EXPECT_EQ(dehaze.maxBase64Bytes, 10 * 1024 * 1024);
    EXPECT_EQ(dehaze.minSide, 10);
    EXPECT_EQ(dehaze.maxSide, 5000);
    EXPECT_EQ(dehaze.maxAspect, 4.0);
    const auto docRepair = platform::limitsFor(QString::fromLatin1(kDocRepair));
    EXPECT_EQ(docRepair.maxBase64Bytes, 4 * 1024 * 1024);
    EXPECT_EQ(docRepair.minSide, 50);
    EXPECT_EQ(docRepair.maxSide, 4096);
    EXPECT_EQ(docRepair.sideSource, LimitSource::Published);
    const auto enlarge =
        platform::limitsFor(QStringLiteral("/rest/2.0/image-process/v1/image_quality_enhance"));
    EXPECT_EQ(enlarge.maxBase64Bytes, 4 * 1024 * 1024);
    // Enlarge is limited by area; the fitting test with 2400 x 1800 rests on this figure.
    EXPECT_EQ(enlarge.maxPixels, 2000 * 2000);
    for (const platform::ServiceLimits* service : platform::kPictureServices) {
        const platform::ServiceLimits& row = *service;
        SCOPED_TRACE(row.path);
        // The name is read through its pointer, so each row needs one that is neither null nor
        // empty.
        EXPECT_NE(*row.name, '\0');
        // A side limit marked as assumed must hold the common cautious values. Whoever enters
        // other figures has to change the source mark as well, or this fails.
        if (row.sideSource == LimitSource::Assumed) {
            EXPECT_EQ(row.minSide, 15);
            EXPECT_EQ(row.maxSide, 4096);
        }
        if (row.base64Source == LimitSource::Assumed) {
            EXPECT_EQ(row.maxBase64Bytes, 4 * 1024 * 1024);
        }
    }
    // Ties the limits to the catalogue: an operation added there with an endpoint but without a
    // row of its own fails here.
    for (const core::Operation& effect : core::operations()) {
        if (effect.endpoint.isEmpty()) {
            continue;
        }
        // Comparing the path of the row found, and not just its figures, shows that the row
        // belongs to this endpoint and is no general substitute.
        EXPECT_EQ(QLatin1String(platform::limitsFor(effect.endpoint).path), effect.endpoint);
    }
}

} // namespace
} // namespace qm::cloud::test
