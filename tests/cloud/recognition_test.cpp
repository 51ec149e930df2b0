// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud_fixture.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace qm::cloud::test {
namespace {

// Presses the two recognition buttons against the fake platform and checks the text report they
// write. The path runs from the save dialog to the token, the request, the reply turned into
// lines, the written file, a pause and the opening of that file. The first test follows it to the
// end and the others break it off at the token, at the reply and at the dialog. Each run starts
// from a new CloudFixture, so the counts of requests belong to it alone.
const QByteArray kAnimal = "/rest/2.0/image-classify/v1/animal";
const QByteArray kPlant = "/rest/2.0/image-classify/v1/plant";

// The report as text; text mode folds the platform's line ends back to "\n".
QString reportText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(f.readAll())
                                                         : QStringLiteral("<no report>");
}

TEST(Recognition, TheReplyBecomesTheReportLineByLine)
{
    struct Row
    {
        const char* what;
        const char* handler;
        QByteArray endpoint;
        QString suggested;
        QByteArray reply;
        // The reply is cut as text, not parsed. The opening [{ becomes a line end, and so do },{
        // between two results and }], after the last. A list that closes the reply has no comma
        // behind it, so its }]} stays, as in the second row.
        QString report;
    };
    const Row rows[] = {
        {"list first, two results, one member after", "shadongwu", kAnimal,
         QStringLiteral("可能的动物.txt"),
         R"({"result":[{"score":"0.9","name":"猫"},{"score":"0.1","name":"狗"}],"log_id":1})",
         QStringLiteral("{\"result\":\n\"score\":\"0.9\",\"name\":\"猫\"\n"
                        "\"score\":\"0.1\",\"name\":\"狗\"\n\"log_id\":1}")},
        {"list last keeps its closing brackets", "shadongwu", kAnimal,
         QStringLiteral("可能的动物.txt"), R"({"log_id":1,"result":[{"name":"a"},{"name":"b"}]})",
         QStringLiteral("{\"log_id\":1,\"result\":\n\"name\":\"a\"\n\"name\":\"b\"}]}")},
        {"no list: unchanged", "shadongwu", kAnimal, QStringLiteral("可能的动物.txt"),
         R"({"log_id":1,"result_num":0})", QStringLiteral(R"({"log_id":1,"result_num":0})")},
        {"an error code of 0 is no error", "shadongwu", kAnimal, QStringLiteral("可能的动物.txt"),
         R"({"error_code":0,"result":[{"name":"a"}]})",
         QStringLiteral("{\"error_code\":0,\"result\":\n\"name\":\"a\"}]}")},
        {"the plant twin", "shazhiwu", kPlant, QStringLiteral("可能的植物.txt"),
         R"({"result":[{"name":"银杏"}],"log_id":2})",
         QStringLiteral("{\"result\":\n\"name\":\"银杏\"\n\"log_id\":2}")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CloudFixture f;
        f.chooseCat();
        f.platform.script(row.endpoint, ScriptedReply::json(row.reply));
        const QString out = f.t.path(QStringLiteral("report.txt"));
        f.t.desktop.saveAnswers << out;

        ASSERT_EQ(f.press(QString::fromLatin1(row.handler)), QString());

        const auto tokenRequests = f.platform.requestsTo("/oauth/2.0/token");
        ASSERT_EQ(tokenRequests.size(), 1u);
        EXPECT_EQ(tokenRequests[0].method, "POST");
        // The credentials travel in the query, in this order, and the body stays empty.
        // Recognition uses its own pair of keys, the ones ending in dw.
        EXPECT_EQ(tokenRequests[0].query,
                  "grant_type=client_credentials&client_id=" + f.t.settings.API_KEYdw.toLatin1() +
                      "&client_secret=" + f.t.settings.SECRET_KEYdw.toLatin1());
        EXPECT_TRUE(tokenRequests[0].body.isEmpty());

        const auto calls = f.platform.requestsTo(row.endpoint);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, "POST");
        EXPECT_EQ(calls[0].query, "access_token=" + f.platform.issuedTokens().at(0).token);
        // HTTP ignores the case of header names, so a plain lookup would not notice a change; this
        // pins the spelling as it was sent.
        EXPECT_EQ(calls[0].headerSpelling("content-type"), QByteArray("Content-Type"));
        EXPECT_EQ(calls[0].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        EXPECT_EQ(calls[0].header("Accept"), QByteArray("application/json"));
        EXPECT_EQ(calls[0].body, "image=" + kPictureInForm);

        ASSERT_EQ(f.t.desktop.saveDialogs.size(), 1u);
        EXPECT_EQ(f.t.desktop.saveDialogs[0].defaultSuffix, QStringLiteral("txt"));
        // The log fixes the order: the dialog comes first, and the file is opened only after the
        // pause of two seconds.
        EXPECT_EQ(f.t.desktop.log(),
                  QStringList({QStringLiteral("save-dialog ") + row.suggested,
                               QStringLiteral("pause 2000"), QStringLiteral("open ") + out}));
        EXPECT_EQ(reportText(out), row.report);
        EXPECT_TRUE(f.t.desktop.messages.empty());
    }
}

// Unlike the picture handlers, recognition goes on when the token is refused and sends None in its
// place. The service answers 110, which asks for a token a second time, and that refusal ends the
// run: two token requests, one call to the service.
TEST(Recognition, ARefusedTokenGoesOutAsNoneOnceThenTheKeyIsNamed)
{
    CloudFixture f;
    f.chooseCat();
    f.platform.refuseClient(f.t.settings.API_KEYdw.toLatin1());
    // One reply is enough, since no second call may follow.
    f.platform.script(kAnimal, ScriptedReply::json(R"({"error_code":110})", 401));
    const QString out = f.t.path(QStringLiteral("report.txt"));
    f.t.desktop.saveAnswers << out;

    try {
        f.handlers.value(QStringLiteral("shadongwu"))(*f.t.wb);
        ADD_FAILURE() << "expected a failure";
    } catch (const Failure& failure) {
        // The service's refusal of "None" asks for a new token once, and that refusal says why.
        EXPECT_TRUE(failure.reason().contains(QStringLiteral("API Key 不对")))
            << failure.reason().toStdString();
        EXPECT_EQ(failure.setting(), QStringLiteral("API_KEYdw"));
    }
    const auto calls = f.platform.requestsTo(kAnimal);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].query, "access_token=None");
    const auto tokenRequests = f.platform.requestsTo("/oauth/2.0/token");
    ASSERT_EQ(tokenRequests.size(), 2u);
    EXPECT_EQ(tokenRequests[1].method, "POST");
    // The path was already chosen when the run failed, but no report may be left there.
    EXPECT_FALSE(QFile::exists(out));
}

// An error reply is JSON as well and could be written out like a result. The code has to be
// noticed first, so the file and its opening must both be missing.
TEST(Recognition, ThePlatformsErrorReplyIsToldInWordsNotSavedAsTheReport)
{
    CloudFixture f;
    f.chooseCat();
    f.platform.script(kPlant, ScriptedReply::json(R"({"error_code":282810,)"
                                                  R"("error_msg":"image recognize error",)"
                                                  R"("log_id":77})"));
    f.t.desktop.saveAnswers << f.t.path(QStringLiteral("report.txt"));

    const QString reason = f.press(QStringLiteral("shazhiwu"));

    EXPECT_TRUE(reason.contains(QStringLiteral("没能从这张图片里识别出内容")))
        << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("log_id 77")));
    // This code is about the picture itself, so asking again would not help and must not happen.
    EXPECT_EQ(f.platform.requestsTo(kPlant).size(), 1u);
    EXPECT_FALSE(QFile::exists(f.t.path(QStringLiteral("report.txt"))));
    EXPECT_TRUE(f.t.desktop.openedPaths.isEmpty());
}

TEST(Recognition, ACancelledSaveDialogSpendsNothingAndWritesNothing)
{
    CloudFixture f;
    f.chooseCat();
    // No answer is queued for the dialog, which counts as a cancel. The reply is there all the
    // same, so a request sent by mistake would succeed and be seen below.
    f.platform.script(kAnimal, ScriptedReply::json(R"({"result":[]})"));

    // Cancelling is the user's choice and no failure, so there is no message; the outcome records
    // which dialog was left.
    EXPECT_EQ(f.press(QStringLiteral("shadongwu")), QString());
    EXPECT_EQ(f.t.wb->outcome.cancelled, DialogKind::Report);

    // Asked before the token and the request: a cancel there costs nothing.
    EXPECT_TRUE(f.platform.requests().empty());
    // Searches the whole folder for text files, since a cancelled dialog gives no path to look at.
    EXPECT_TRUE(QDir(f.t.dir.path()).entryList({QStringLiteral("*.txt")}).isEmpty());
    EXPECT_TRUE(f.t.desktop.openedPaths.isEmpty());
    EXPECT_TRUE(f.t.desktop.pauses.empty());
}

} // namespace
} // namespace qm::cloud::test
