// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud_fixture.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

namespace qm::cloud::test {
namespace {

const QByteArray kRemove = "/rest/2.0/ocr/v1/remove_handwriting";
const QString kDone = QStringLiteral("去除手写完成");

// The name a request's picture carried after its end, as the service saw it.
QByteArray pictureOf(const RecordedRequest& request)
{
    QByteArray field = request.formField("image").value_or(QByteArray());
    const QByteArray picture =
        QByteArray::fromBase64(QByteArray::fromPercentEncoding(field.replace('+', ' ')));
    return picture.startsWith(kPicture) ? picture.mid(kPicture.size()) : picture;
}

// Each picture file is a real picture followed by its own name; the service answers "clean:"
// and the name it got, and refuses any picture named in refused.
struct BatchFixture : CloudFixture
{
    explicit BatchFixture(QByteArrayList refused = {})
    {
        platform.handle(kRemove, [refused](const RecordedRequest& r) {
            const QByteArray picture = pictureOf(r);
            if (refused.contains(picture)) {
                return ScriptedReply::json(
                    R"({"error_code": 216201, "error_msg": "image format error"})");
            }
            return pictureReply("image_processed", "clean:" + picture);
        });
        QDir(t.dir.path()).mkpath(QStringLiteral("in"));
        QDir(t.dir.path()).mkpath(QStringLiteral("out"));
    }

    QString in(const QString& name = {}) const
    {
        return t.path(QStringLiteral("in")) +
               (name.isEmpty() ? QString() : QLatin1Char('/') + name);
    }
    QString out(const QString& name = {}) const
    {
        return t.path(QStringLiteral("out")) +
               (name.isEmpty() ? QString() : QLatin1Char('/') + name);
    }
    void pictures(const QStringList& names)
    {
        for (const QString& name : names) {
            t.writeFile(QStringLiteral("in/") + name, kPicture + name.toUtf8());
        }
    }
    void answerFolders(const QString& source, const QString& output)
    {
        t.desktop.folderAnswers << source << output;
    }
    QByteArrayList picturesSent() const
    {
        QByteArrayList sent;
        for (const auto& r : platform.requestsTo(kRemove)) {
            sent << pictureOf(r);
        }
        return sent;
    }
    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& m : t.desktop.messages) {
            texts << m.text;
        }
        return texts;
    }
};

TEST(BatchHandwriting, NamesOutputsByTheStemUpToTheLastDotAndSkipsTheRest)
{
    BatchFixture f;
    f.pictures({QStringLiteral("scan.jpg"), QStringLiteral("memo.jpeg"), QStringLiteral("X.JPG"),
                QStringLiteral(".png"), QStringLiteral("scan.old.jpg"), QStringLiteral("noext-jpg"),
                QStringLiteral("notes.txt")});
    QDir(f.in()).mkdir(QStringLiteral("sub.png")); // a folder, not a picture
    f.answerFolders(f.in(), f.out());

    ASSERT_EQ(f.press(QStringLiteral("quchushouxiemany")), QString());

    const struct
    {
        const char* input;
        QString output;
    } expected[] = {
        {".png", QStringLiteral("去除手写后.png")},
        {"memo.jpeg", QStringLiteral("memo去除手写后.png")},
        {"noext-jpg", QStringLiteral("noext-jpg去除手写后.png")},
        {"scan.jpg", QStringLiteral("scan去除手写后.png")},
        {"scan.old.jpg", QStringLiteral("scan.old去除手写后.png")},
    };
    QByteArrayList order;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.input);
        order << e.input;
        EXPECT_EQ(fileBytes(f.out(e.output)), "clean:" + QByteArray(e.input));
    }
    EXPECT_EQ(f.filesIn(f.out()).size(), std::size(expected));
    EXPECT_EQ(f.picturesSent(), order); // by name, whatever the file system's order

    // A fresh handwriting-set token per picture, each used by its own request.
    const auto tokens = f.platform.issuedTokens();
    const auto calls = f.platform.requestsTo(kRemove);
    ASSERT_EQ(tokens.size(), calls.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].clientId, f.t.settings.API_KEYsx.toLatin1());
        EXPECT_EQ(calls[i].query, "access_token=" + tokens[i].token);
    }
    EXPECT_EQ(f.t.desktop.pauses.size(), std::size(expected));
    EXPECT_EQ(f.t.desktop.folderTitles, QStringList({QStringLiteral("选择原件jpg png jpeg位置"),
                                                     QStringLiteral("选择输出图片位置")}));
    EXPECT_EQ(f.t.desktop.folderKinds, std::vector<DialogKind>({DialogKind::HandwritingSource,
                                                                DialogKind::HandwritingOutput}));
    EXPECT_EQ(f.t.desktop.progressLabels.size(), qsizetype(std::size(expected)));
    EXPECT_EQ(f.t.desktop.log().mid(f.t.desktop.log().size() - 3),
              QStringList({QStringLiteral("progress-end"), QStringLiteral("open ") + f.out(),
                           QStringLiteral("message 注意: ") + kDone}));
    EXPECT_EQ(f.messages(),
              QStringList({QStringLiteral("先选择原件图片位置.再选择输出位置"), kDone}));
}

TEST(BatchHandwriting, ARefusedThirdPictureEndsTheBatchAndKeepsTheFirstTwo)
{
    BatchFixture f({"c.jpg"});
    f.pictures({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
                QStringLiteral("d.jpg")});
    f.answerFolders(f.in(), f.out());

    const QString reason = f.press(QStringLiteral("quchushouxiemany"));

    EXPECT_TRUE(reason.contains(QStringLiteral("批量去手写停在 c.jpg（已完成 2 / 4 张）：")))
        << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("216201"))) << reason.toStdString();
    EXPECT_EQ(f.filesIn(f.out()),
              QStringList({QStringLiteral("a去除手写后.png"), QStringLiteral("b去除手写后.png")}));
    EXPECT_EQ(f.picturesSent(), QByteArrayList({"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_TRUE(f.t.desktop.openedPaths.isEmpty());
    EXPECT_FALSE(f.messages().contains(kDone));
    EXPECT_EQ(f.t.desktop.log().last(), QStringLiteral("progress-end"));
}

// The picture that ended the batch is in the run's outcome with its own reason, whether its file
// was no picture or the service refused it; the results before it are there too.
TEST(BatchHandwriting, ThePictureThatEndedTheBatchIsNamedInTheOutcome)
{
    const struct
    {
        const char* name;
        QByteArrayList refused;
        const char* reasonSays;
    } cases[] = {
        {"no picture", {}, "不是能识别的图片"},
        {"refused by the service", {"b.jpg"}, "216201"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BatchFixture f(c.refused);
        f.pictures({QStringLiteral("a.jpg"), QStringLiteral("c.jpg")});
        if (c.refused.isEmpty()) {
            f.t.writeFile(QStringLiteral("in/b.jpg"), "no picture");
        } else {
            f.pictures({QStringLiteral("b.jpg")});
        }
        f.answerFolders(f.in(), f.out());

        EXPECT_TRUE(f.press(QStringLiteral("quchushouxiemany")).contains(u"b.jpg"));

        const Outcome& outcome = f.t.wb->outcome;
        ASSERT_EQ(outcome.failedFiles.size(), 1u);
        EXPECT_EQ(outcome.failedFiles[0].name, QStringLiteral("b.jpg"));
        EXPECT_TRUE(outcome.failedFiles[0].reason.contains(QString::fromUtf8(c.reasonSays)))
            << outcome.failedFiles[0].reason.toStdString();
        ASSERT_EQ(outcome.written.size(), 1u);
        EXPECT_EQ(outcome.written[0].path, f.out(QStringLiteral("a去除手写后.png")));
    }
}

TEST(BatchHandwriting, AFolderWithoutPicturesSendsNothingAndStillFinishes)
{
    BatchFixture f;
    f.pictures({QStringLiteral("readme.txt"), QStringLiteral("LOUD.PNG")});
    f.answerFolders(f.in(), f.out());

    ASSERT_EQ(f.press(QStringLiteral("quchushouxiemany")), QString());

    EXPECT_TRUE(f.platform.requests().empty());
    EXPECT_EQ(f.t.desktop.openedPaths, QStringList{f.out()});
    EXPECT_EQ(f.messages().last(), kDone);
}

TEST(BatchHandwriting, TheSameFolderForBothTakesOnlyThePicturesThatWereThere)
{
    BatchFixture f;
    f.pictures({QStringLiteral("a.jpg"), QStringLiteral("b.png")});
    f.answerFolders(f.in(), f.in());

    ASSERT_EQ(f.press(QStringLiteral("quchushouxiemany")), QString());

    EXPECT_EQ(f.picturesSent(), QByteArrayList({"a.jpg", "b.png"}));
    EXPECT_EQ(f.filesIn(f.in()),
              QStringList({QStringLiteral("a.jpg"), QStringLiteral("a去除手写后.png"),
                           QStringLiteral("b.png"), QStringLiteral("b去除手写后.png")}));
    EXPECT_EQ(f.messages().last(), kDone);
}

TEST(BatchHandwriting, StoppingPartWayKeepsTheResultsAndSaysHowManyWereDone)
{
    BatchFixture f;
    f.pictures({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
                QStringLiteral("d.jpg")});
    f.answerFolders(f.in(), f.out());
    f.t.desktop.stopProgressAt = 2;

    ASSERT_EQ(f.press(QStringLiteral("quchushouxiemany")), QString());

    EXPECT_EQ(f.picturesSent(), QByteArrayList({"a.jpg", "b.jpg"}));
    EXPECT_EQ(f.filesIn(f.out()),
              QStringList({QStringLiteral("a去除手写后.png"), QStringLiteral("b去除手写后.png")}));
    EXPECT_TRUE(f.t.desktop.openedPaths.isEmpty());
    EXPECT_FALSE(f.messages().contains(kDone));
    EXPECT_TRUE(f.messages().last().contains(QStringLiteral("2 / 4")))
        << f.messages().last().toStdString();
}

TEST(BatchHandwriting, PicturesSharingAStemAndEarlierFilesAllKeepTheirResults)
{
    BatchFixture f;
    f.pictures({QStringLiteral("scan.jpg"), QStringLiteral("scan.png")});
    f.t.writeFile(QStringLiteral("out/scan去除手写后 (2).png"), "the user's own");
    f.answerFolders(f.in(), f.out());

    ASSERT_EQ(f.press(QStringLiteral("quchushouxiemany")), QString());

    EXPECT_EQ(fileBytes(f.out(QStringLiteral("scan去除手写后.png"))), "clean:scan.jpg");
    EXPECT_EQ(fileBytes(f.out(QStringLiteral("scan去除手写后 (2).png"))), "the user's own");
    EXPECT_EQ(fileBytes(f.out(QStringLiteral("scan去除手写后 (3).png"))), "clean:scan.png");
    EXPECT_EQ(f.messages().last(),
              kDone +
                  QStringLiteral("\nscan去除手写后.png 已存在，结果存为 scan去除手写后 (3).png"));
}

TEST(BatchHandwriting, EitherFolderDialogCancelledEndsAfterBothWereShown)
{
    for (int answered : {0, 1}) {
        SCOPED_TRACE(answered);
        BatchFixture f;
        f.pictures({QStringLiteral("a.jpg")});
        if (answered == 1) {
            f.t.desktop.folderAnswers << f.in(); // the second dialog is cancelled
        } else {
            f.t.desktop.folderAnswers << QString() << f.out();
        }

        ASSERT_EQ(f.press(QStringLiteral("quchushouxiemany")), QString());

        EXPECT_EQ(f.t.desktop.folderTitles.size(), 2);
        EXPECT_EQ(f.t.wb->outcome.cancelled,
                  answered == 1 ? DialogKind::HandwritingOutput : DialogKind::HandwritingSource);
        EXPECT_TRUE(f.platform.requests().empty());
        EXPECT_TRUE(f.t.desktop.openedPaths.isEmpty());
        EXPECT_EQ(f.t.desktop.messages.size(), 1u);
    }
}

} // namespace
} // namespace qm::cloud::test
