// SPDX-License-Identifier: GPL-3.0-or-later
#include "cutout/handlers.h"
#include "failures/failure.h"
#include "support/ask_then_run.h"
#include "support/fake_platform.h"
#include "support/pictures.h"
#include "support/test_workbench.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace qm::cutout {
namespace {

using test::FakePlatform;
using test::ScriptedReply;

const QByteArray kRemoveBg = "/v1.0/removebg";

// Bytes of a literal, embedded NULs included, without its terminator.
template <std::size_t N> QByteArray literal(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

// Bytes a text conversion would damage: NUL, CR LF, high bytes.
const QByteArray kPicture = literal("\xff\xd8\xff\x00\r\n--not-a-boundary\r\n\x80\xfe");
const QByteArray kCutOut = literal("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR cut-out \xff\x00");

struct Fixture
{
    explicit Fixture(const QByteArray& baseUrl = {})
        : t(QString::fromLatin1(baseUrl.isEmpty() ? platform.baseUrl() : baseUrl))
    {
    }

    // Runs the handler as the dispatcher would; the failure reason, or empty text on success.
    QString press()
    {
        try {
            test::askThenRun(*t.wb, cutOutAsks(), cutOutBackground);
            return {};
        } catch (const Failure& f) {
            return f.reason();
        }
    }

    QStringList files() const { return QDir(t.dir.path()).entryList(QDir::Files); }

    FakePlatform platform;
    test::TestWorkbench t;
};

ScriptedReply pictureReply(int status, const QByteArray& body)
{
    ScriptedReply reply;
    reply.status = status;
    reply.contentType = "image/png";
    reply.body = body;
    return reply;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Sgkoutu, SendsTheMultipartFormAndWritesTheReplyByteForByte)
{
    // A trailing line feed in the chosen path is dropped before the file is opened and named.
    for (const QString& suffix : {QString(), QStringLiteral("\n")}) {
        SCOPED_TRACE(suffix.isEmpty() ? "plain path" : "path with a trailing line feed");
        Fixture f;
        f.platform.script(kRemoveBg, pictureReply(200, kCutOut));
        f.t.choose(f.t.writeFile(QStringLiteral("猫 cat.jpg"), kPicture) + suffix);
        f.t.desktop.saveAnswers << f.t.path(QStringLiteral("cut"));

        ASSERT_EQ(f.press(), QString());

        const auto calls = f.platform.requestsTo(kRemoveBg);
        ASSERT_EQ(calls.size(), 1u);
        const auto& call = calls[0];
        EXPECT_EQ(call.method, "POST");
        EXPECT_FALSE(call.hasQuery);
        EXPECT_EQ(call.headerSpelling("x-api-key"), QByteArray("X-Api-Key"));
        EXPECT_EQ(call.header("X-Api-Key"), f.t.settings.API_KEYkt.toLatin1());
        ASSERT_TRUE(call.multipartValid);
        ASSERT_EQ(call.parts.size(), 2u);
        EXPECT_EQ(call.parts[0].name, "size");
        EXPECT_FALSE(call.parts[0].hasFileName);
        EXPECT_EQ(call.parts[0].data, "auto");
        EXPECT_EQ(call.parts[1].name, "image_file");
        EXPECT_TRUE(call.parts[1].hasFileName);
        EXPECT_EQ(call.parts[1].fileName, QStringLiteral("猫 cat.jpg").toUtf8());
        EXPECT_EQ(call.parts[1].data, kPicture);

        ASSERT_EQ(f.t.desktop.saveDialogs.size(), 1u);
        EXPECT_EQ(f.t.desktop.saveDialogs[0].title, QStringLiteral("保存抠图"));
        EXPECT_EQ(f.t.desktop.saveDialogs[0].initialName, QStringLiteral("未命名抠图.png"));
        EXPECT_EQ(f.t.desktop.saveDialogs[0].defaultSuffix, QStringLiteral("png"));
        const QString written = f.t.path(QStringLiteral("cut.png"));
        EXPECT_EQ(fileBytes(written), kCutOut);
        EXPECT_EQ(f.t.desktop.openedPaths, QStringList{written});
        EXPECT_TRUE(f.t.desktop.pauses.empty());
        EXPECT_TRUE(f.t.desktop.messages.empty());
        EXPECT_TRUE(f.t.console.outLines.isEmpty());
    }
}

struct RefusedRow
{
    int status;
    QByteArray body;
    QString shownText; // what the message box must carry of the body
};

TEST(Sgkoutu, AnyStatusButTwoHundredShowsTheErrorAndWritesNothing)
{
    const QByteArray longBody = "{\"errors\": [{\"title\": \"" + QByteArray(1000, 'x') + "\"}]}";
    const QByteArray echoedKey = "unknown key ktApiKey0000000000000000 for this account";
    const std::vector<RefusedRow> rows = {
        // A success-like code is no success: its body is not a cut-out to save.
        {201, kCutOut.left(8), QString()},
        {500, "{\"errors\": [{\"title\": \"Failed to process image\"}]}",
         QStringLiteral("Failed to process image")},
        {403, echoedKey, QStringLiteral("unknown key *** for this account")},
        {400, longBody, QString(200, QLatin1Char('x'))},
    };
    for (const RefusedRow& row : rows) {
        SCOPED_TRACE(row.status);
        Fixture f;
        f.platform.script(kRemoveBg, ScriptedReply::json(row.body, row.status));
        f.t.choose(f.t.writeFile(QStringLiteral("cat.jpg"), kPicture));
        f.t.desktop.saveAnswers << f.t.path(QStringLiteral("cut.png"));
        const QStringList before = f.files();

        const QString reason = f.press();

        EXPECT_FALSE(reason.isEmpty()) << "a refusal is never reported as done";
        EXPECT_EQ(f.t.desktop.saveDialogs.size(), 1u) << "asked before the request";
        EXPECT_EQ(f.files(), before);
        EXPECT_TRUE(f.t.desktop.openedPaths.isEmpty());
        ASSERT_EQ(f.t.console.outLines.size(), 1);
        const QString line = f.t.console.outLines[0];
        EXPECT_TRUE(line.startsWith(QStringLiteral("Error: %1 ").arg(row.status)))
            << line.toStdString();
        ASSERT_EQ(f.t.desktop.messages.size(), 1u);
        const QString box = f.t.desktop.messages[0].text;
        EXPECT_TRUE(box.contains(QString::number(row.status)));
        EXPECT_TRUE(box.contains(row.shownText)) << box.toStdString();
        EXPECT_LT(box.size(), 300) << "the error text is shortened";
        EXPECT_EQ(reason, box);
        for (const QString& shown : {line, box}) {
            EXPECT_FALSE(shown.contains(f.t.settings.API_KEYkt)) << "the key is never shown";
        }
    }
}

// The box under the refusal shows words a person can read: a JSON error's message, a text body's
// start, and of a picture or other bytes only that they were not text.
TEST(Sgkoutu, TheFailureBoxShowsOnlyTextOfTheReply)
{
    const QString head = QStringLiteral("抠图失败，服务返回状态 500，没有保存任何文件。");
    const QString notText = QStringLiteral("\n服务的回复不是文字（%1 字节），这里不显示。");
    const QByteArray png = test::encode(test::solidImage(4, 3, Qt::red), "PNG");
    const QByteArray latin1 = "\xc9"
                              "chec du traitement";
    const struct
    {
        const char* what;
        QByteArray contentType;
        QByteArray body;
        QString box;
    } rows[] = {
        {"a picture", "image/png", png, head + notText.arg(png.size())},
        {"bytes called text", "text/plain", latin1, head + notText.arg(latin1.size())},
        {"text with a NUL", "text/plain", QByteArray("busy\0now", 8), head + notText.arg(8)},
        {"an errors list", "application/json",
         R"({"errors": [{"title": "Failed to process image", "code": "unknown_foreground"}]})",
         head + QStringLiteral("\nFailed to process image")},
        {"an error object", "application/json",
         R"({"error": {"code": 402, "message": "Insufficient credits"}})",
         head + QStringLiteral("\nInsufficient credits")},
        {"UTF-8 text", "text/plain; charset=utf-8", "服务繁忙，\n请稍后再试",
         head + QStringLiteral("\n服务繁忙， 请稍后再试")},
        {"an empty body", "text/plain", "", head},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Fixture f;
        ScriptedReply reply;
        reply.status = 500;
        reply.contentType = row.contentType;
        reply.body = row.body;
        f.platform.script(kRemoveBg, reply);
        f.t.choose(f.t.writeFile(QStringLiteral("cat.jpg"), kPicture));
        f.t.desktop.saveAnswers << f.t.path(QStringLiteral("cut.png"));

        // The run ends as failed, its line saying what the box says.
        EXPECT_EQ(f.press(), row.box);

        ASSERT_EQ(f.t.desktop.messages.size(), 1u);
        EXPECT_EQ(f.t.desktop.messages[0].text, row.box);
    }
}

TEST(Sgkoutu, NoReplyEndsWithoutABoxOrAFile)
{
    Fixture f(FakePlatform::closedPortUrl());
    f.t.choose(f.t.writeFile(QStringLiteral("cat.jpg"), kPicture));
    f.t.desktop.saveAnswers << f.t.path(QStringLiteral("cut.png"));

    const QString reason = f.press();
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(reason.contains(f.t.settings.API_KEYkt));
    EXPECT_TRUE(f.t.desktop.messages.empty());
    EXPECT_FALSE(QFile::exists(f.t.path(QStringLiteral("cut.png"))));
}

TEST(Sgkoutu, CancellingTheSaveDialogSendsNothing)
{
    Fixture f;
    f.platform.script(kRemoveBg, pictureReply(200, kCutOut));
    f.t.choose(f.t.writeFile(QStringLiteral("cat.jpg"), kPicture));
    const QStringList before = f.files();

    EXPECT_EQ(f.press(), QString());
    EXPECT_EQ(f.t.wb->outcome.cancelled, DialogKind::CutOut);
    EXPECT_EQ(f.t.desktop.saveDialogs.size(), 1u);
    EXPECT_TRUE(f.platform.requestsTo(kRemoveBg).empty()) << "the service counts every request";
    EXPECT_EQ(f.files(), before);
    EXPECT_TRUE(f.t.desktop.openedPaths.isEmpty());
}

TEST(Sgkoutu, MissingKeyOrUnreadablePictureSendsNothing)
{
    {
        SCOPED_TRACE("no cut-out key");
        Fixture f;
        f.t.settings.API_KEYkt.clear();
        f.t.choose(f.t.writeFile(QStringLiteral("cat.jpg"), kPicture));
        EXPECT_FALSE(f.press().isEmpty());
        ASSERT_EQ(f.t.desktop.messages.size(), 1u);
        EXPECT_TRUE(f.t.desktop.messages[0].text.contains(QStringLiteral("API_KEYkt")));
        EXPECT_TRUE(f.platform.requests().empty());
    }
    {
        SCOPED_TRACE("picture file gone");
        Fixture f;
        f.t.choose(f.t.path(QStringLiteral("gone.jpg")));
        EXPECT_FALSE(f.press().isEmpty());
        EXPECT_TRUE(f.platform.requests().empty());
        EXPECT_TRUE(f.t.desktop.saveDialogs.empty());
    }
}

} // namespace
} // namespace qm::cutout
