// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud_fixture.h"
#include "support/picture_files.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QStringList>
#include <gtest/gtest.h>

namespace qm::cloud::test {
namespace {

const QByteArray kInpainting = "/rest/2.0/image-process/v1/inpainting";
const QString kFirstBox =
    QStringLiteral("message 注意: 先点击选择图片的按钮，然后在画图软件左or右下角"
                   "记录图片去除区域的坐标后填写 然后本点击区域去除按钮。.");
const QString kGuardBox = QStringLiteral("message 注意: 缺少区域坐标参数或其他问题..");

QString paintProgram()
{
    return QDir::toNativeSeparators(
        QDir::current().absoluteFilePath(QStringLiteral("zarnik/mspaint.exe")));
}

void fill(CloudFixture& f, const QStringList& texts)
{
    const Entry entries[] = {Entry::Left, Entry::Top, Entry::Right, Entry::Bottom};
    for (int i = 0; i < texts.size(); ++i) {
        f.t.entries.setText(entries[i], texts[i]);
    }
}

TEST(RegionRemoval, FieldsGiveTheExactBodyAndTheDiagnosticLines)
{
    CloudFixture f;
    f.chooseCat();
    fill(f, {QStringLiteral("10"), QStringLiteral(" 20 "), QStringLiteral("110"),
             QStringLiteral("+70")});
    f.platform.script(kInpainting, pictureReply("image", "erased"));
    const QString out = f.t.path(QStringLiteral("out.png"));
    f.t.desktop.saveAnswers << out;

    ASSERT_EQ(f.press(QStringLiteral("quyubetter")), QString());

    const auto tokens = f.platform.issuedTokens();
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].clientId, f.t.settings.API_KEYtx.toLatin1());
    const auto calls = f.platform.requestsTo(kInpainting);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "POST");
    EXPECT_EQ(calls[0].query, "access_token=" + tokens[0].token);
    EXPECT_EQ(calls[0].header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(calls[0].header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(calls[0].body,
              R"({"rectangle": [{"width": 100, "height": 50, "top": 20, "left": 10}], )"
              R"("image": ")" +
                  kPictureBase64 + R"("})");
    EXPECT_EQ(f.t.console.outLines,
              QStringList({QStringLiteral("left:10"), QStringLiteral("top:20"),
                           QStringLiteral("width:100"), QStringLiteral("height:50")}));
    EXPECT_EQ(f.t.desktop.log(),
              QStringList({kFirstBox, QStringLiteral("save-dialog cat-区域去除.png"),
                           QStringLiteral("pause 1000"), QStringLiteral("open ") + out}));
    EXPECT_EQ(fileBytes(out), "erased");
}

TEST(RegionRemoval, EveryFailureUnderTheGuardShowsItsBox)
{
    const QString ph1 = QStringLiteral("去除区域的左上角x坐标");
    const QString ph2 = QStringLiteral("左上角y坐标");
    const QString ph3 = QStringLiteral("右上角x坐标");
    const QString ph4 = QStringLiteral("左下角y坐标");
    const QString n10 = QStringLiteral("10"), n20 = QStringLiteral("20"),
                  n110 = QStringLiteral("110"), n70 = QStringLiteral("70");
    struct Row
    {
        const char* what;
        QStringList fields;
        bool chosen;
        bool paintStarted;
        int tokens;
        bool inpaintingSent;
    };
    // The entries and where to save are settled before a token is asked for: none of these
    // spends one.
    const Row rows[] = {
        {"all four placeholders left", {ph1, ph2, ph3, ph4}, true, true, 0, false},
        {"only the fourth left", {n10, n20, n110, ph4}, true, true, 0, false},
        // A trailing blank makes it no placeholder: no paint program, the number still fails.
        {"a placeholder with a blank",
         {n10, n20, n110, ph4 + QLatin1Char(' ')},
         true,
         false,
         0,
         false},
        {"an emptied field", {n10, QString(), n110, n70}, true, false, 0, false},
        {"no picture chosen yet", {n10, n20, n110, n70}, false, false, 0, false},
        {"save dialog cancelled", {n10, n20, n110, n70}, true, false, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CloudFixture f;
        if (row.chosen) {
            f.chooseCat();
        }
        fill(f, row.fields);
        f.platform.script(kInpainting, pictureReply("image", "erased"));

        EXPECT_EQ(f.press(QStringLiteral("quyubetter")), QString()); // the guard took it

        EXPECT_EQ(f.t.desktop.startedPrograms,
                  row.paintStarted ? QStringList{paintProgram()} : QStringList());
        EXPECT_EQ(f.platform.issuedTokens().size(), std::size_t(row.tokens));
        EXPECT_EQ(f.platform.requestsTo(kInpainting).size(), row.inpaintingSent ? 1u : 0u);
        ASSERT_GE(f.t.desktop.log().size(), 2);
        EXPECT_EQ(f.t.desktop.log().first(), kFirstBox);
        EXPECT_TRUE(f.t.desktop.openedPaths.isEmpty());
        const bool cancelled = f.t.wb->outcome.cancelled.has_value();
        EXPECT_EQ(cancelled, QByteArray(row.what) == "save dialog cancelled");
        if (cancelled) {
            // The person's choice, not bad input: no guard box, nothing said to be wrong.
            EXPECT_TRUE(f.t.desktop.log().last().startsWith(QStringLiteral("save-dialog")));
            EXPECT_TRUE(f.t.desktop.statuses.isEmpty());
            continue;
        }
        EXPECT_EQ(f.t.desktop.log().last(), kGuardBox);
        EXPECT_EQ(f.t.desktop.statuses.size(), 1); // the reason, for the user who asks why
    }
}

TEST(RegionRemoval, APaintProgramThatWillNotStartEndsUnderTheGuardBeforeAnyRequest)
{
    CloudFixture f;
    f.chooseCat();
    f.t.desktop.shellSucceeds = false;

    EXPECT_EQ(f.press(QStringLiteral("quyubetter")), QString());

    EXPECT_TRUE(f.platform.requests().empty());
    EXPECT_EQ(f.t.desktop.log().last(), kGuardBox);
    EXPECT_TRUE(f.t.desktop.statuses.value(0).contains(QStringLiteral("mspaint.exe")));
}

QImage readPicture(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

TEST(RegionRemoval, APhotoOverTheLimitsGoesScaledWithItsRectangleAndComesBackAtItsOwnSize)
{
    // 5200 x 1300 is over the service's 5000 px: it goes as 5000 x 1250, the rectangle carried by
    // the same factor and kept inside the picture. The fake service erases what it is told to
    // by painting it magenta.
    // Blocks of colour that compress to little, so the round trip stays quick.
    QImage photo(5200, 1300, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            line[x] = qRgb(y / 8 % 200, x / 64 % 200, 40);
        }
    }
    struct Row
    {
        const char* what;
        QStringList fields;
        QRect sent;    // as the service gets it
        QRect onPhoto; // what of the photo may change, before the feathered margin
    };
    const Row rows[] = {
        {"inside",
         {QStringLiteral("1000"), QStringLiteral("200"), QStringLiteral("1400"),
          QStringLiteral("600")},
         QRect(961, 192, 386, 385),
         QRect(1000, 200, 400, 400)},
        {"over the right and bottom edges",
         {QStringLiteral("4900"), QStringLiteral("1000"), QStringLiteral("6000"),
          QStringLiteral("1500")},
         QRect(4711, 961, 289, 289),
         QRect(4900, 1000, 300, 300)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CloudFixture f;
        const QString path =
            f.t.writeFile(QStringLiteral("photo.png"), qm::test::encode(photo, "PNG"));
        f.t.choose(path);
        fill(f, row.fields);
        QSize received;
        f.platform.handle(kInpainting, [&](const RecordedRequest& request) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            QImage picture = readPicture(
                QByteArray::fromBase64(body.value(QStringLiteral("image")).toString().toLatin1()));
            received = picture.size();
            const QJsonObject r =
                body.value(QStringLiteral("rectangle")).toArray().at(0).toObject();
            QPainter(&picture).fillRect(r.value(QStringLiteral("left")).toInt(),
                                        r.value(QStringLiteral("top")).toInt(),
                                        r.value(QStringLiteral("width")).toInt(),
                                        r.value(QStringLiteral("height")).toInt(), Qt::magenta);
            return pictureReply("image", qm::test::encode(picture, "JPEG", 95));
        });
        const QString out = f.t.path(QStringLiteral("out.png"));
        f.t.desktop.saveAnswers << out;

        ASSERT_EQ(f.press(QStringLiteral("quyubetter")), QString());

        EXPECT_EQ(received, QSize(5000, 1250));
        const auto n = [](int v) { return QString::number(v); };
        EXPECT_EQ(f.t.console.outLines,
                  QStringList({QStringLiteral("left:") + n(row.sent.left()),
                               QStringLiteral("top:") + n(row.sent.top()),
                               QStringLiteral("width:") + n(row.sent.width()),
                               QStringLiteral("height:") + n(row.sent.height())}));
        const QImage saved = readPicture(fileBytes(out));
        ASSERT_EQ(saved.size(), photo.size()) << f.t.desktop.statuses.join(u'\n').toStdString();
        const QRect feathered = row.onPhoto.adjusted(-4, -4, 4, 4);
        int changedOutside = 0;
        for (int y = 0; y < photo.height(); ++y) {
            const auto* was = reinterpret_cast<const QRgb*>(photo.constScanLine(y));
            const auto* is = reinterpret_cast<const QRgb*>(saved.constScanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                changedOutside += is[x] != was[x] && !feathered.contains(x, y);
            }
        }
        EXPECT_EQ(changedOutside, 0);
        // Well inside the rectangle, the service's work; the status line says what was done.
        const QRect core = row.onPhoto.adjusted(3, 3, -3, -3);
        for (const QPoint at : {core.topLeft(), core.center(), core.bottomRight()}) {
            EXPECT_TRUE(qm::test::colourNear(saved, at.x(), at.y(), Qt::magenta))
                << at.x() << "," << at.y();
        }
        EXPECT_FALSE(
            f.t.desktop.statuses.filter(QStringLiteral("去除区域按同一比例换算")).isEmpty());
        EXPECT_FALSE(
            f.t.desktop.statuses.filter(QStringLiteral("结果保持原图的 5200×1300")).isEmpty())
            << f.t.desktop.statuses.join(u'\n').toStdString();
    }
}

TEST(RegionRemoval, AnOversizedPhotoWithTheRectangleOutsideItStopsBeforeAnyCharge)
{
    CloudFixture f;
    f.t.choose(
        f.t.writeFile(QStringLiteral("photo.png"),
                      qm::test::encode(qm::test::solidImage(5200, 1300, Qt::darkGreen), "PNG")));
    fill(f, {QStringLiteral("5300"), QStringLiteral("10"), QStringLiteral("5400"),
             QStringLiteral("90")});
    // Judged on the fitted picture, which is made in the run, after the questions.
    f.t.desktop.saveAnswers << f.t.path(QStringLiteral("out.png"));
    EXPECT_EQ(f.press(QStringLiteral("quyubetter")), QString());
    EXPECT_TRUE(f.platform.requestsTo(kInpainting).empty());
    EXPECT_TRUE(f.platform.issuedTokens().empty());
    EXPECT_FALSE(QFile::exists(f.t.path(QStringLiteral("out.png"))));
    ASSERT_FALSE(f.t.desktop.statuses.isEmpty());
    EXPECT_EQ(f.t.desktop.log().last(), kGuardBox);
    // The guard said why; no "完成" follows it.
    EXPECT_TRUE(f.t.desktop.statuses.last().contains(QStringLiteral("不在图片 5200×1300 之内")));
}

} // namespace
} // namespace qm::cloud::test
