// SPDX-License-Identifier: GPL-3.0-or-later
#include "painting/text_to_image_sdk.h"
#include "painting_fixture.h"

#include <gtest/gtest.h>

namespace qm::painting::test {
namespace {

// Drives paintWithSdk against the fake platform and checks both what leaves the program and what
// the user is shown. Each test builds a fresh Fixture, lays down the submit and fetch replies, and
// only then presses the handler, because the replies must be in place when the requests come. The
// handler deals with its own failures, so press returns empty text even when a run fails. Failed
// runs are therefore told apart by the retry box, the status lines, the number of fetches and the
// addresses opened.
const QString kWaiting = QStringLiteral("耐心等待-30秒后调用浏览器打开2张你要的主题图片。");
// The identifier is above the largest signed 64-bit integer, 9223372036854775807, and a double
// would round it. It comes back unchanged in the fetch body only if its digits are carried over as
// they were read.
const QByteArray kSubmitted = "{\"data\": {\"taskId\": 12345678901234567891}}";
const QByteArray kRunning = "{\"data\": {\"status\": 0, \"imgUrls\": []}}";

// Builds a finished reply, with status 1 and one object for each address. The separator is chosen
// by whether the list is still empty, so two addresses a and b give {"image": "a"}, {"image": "b"}
// with no stray comma. The addresses go in unescaped and so must hold no quote or backslash.
QByteArray imageObjects(const QList<QByteArray>& urls)
{
    QByteArray list;
    for (const QByteArray& url : urls) {
        list += (list.isEmpty() ? "" : ", ") + QByteArray("{\"image\": \"") + url + "\"}";
    }
    return "{\"data\": {\"status\": 1, \"imgUrls\": [" + list + "]}}";
}

TEST(SdkPainting, OpensTheWebPageThenTheFirstTwoOfThreePictures)
{
    Fixture f;
    f.t.entries.setText(Entry::Title, QStringLiteral("美少女"));
    f.t.entries.setText(Entry::Style, QStringLiteral("写实风格"));
    // A marker in the state that belongs to the task painters; the end of the test checks that
    // this run left it alone.
    f.t.wb->painting.style = QStringLiteral("kept");
    f.platform.script(kSubmit, ScriptedReply::json(kSubmitted));
    // Replies for one path are served in the order they are scripted, so the first fetch finds the
    // task running and the second finds it finished.
    f.platform.script(kFetch, ScriptedReply::json(kRunning));
    f.platform.script(kFetch, ScriptedReply::json(imageObjects({"https://p.example/1.png",
                                                                "https://p.example/2.png",
                                                                "https://p.example/3.png"})));

    ASSERT_EQ(f.press(paintWithSdk), QString());

    const QString page = f.t.settings.wxpage;
    // The log fixes the order as well as the content: one 5-second pause for each of the two
    // fetches, 3 seconds once the pictures are known, then the web page, 2 seconds more, and the
    // pictures. The third address must not appear.
    EXPECT_EQ(f.t.desktop.log(),
              QStringList({QStringLiteral("pause 5000"), QStringLiteral("pause 5000"),
                           QStringLiteral("pause 3000"), QStringLiteral("open-url ") + page,
                           QStringLiteral("pause 2000"),
                           QStringLiteral("open-url https://p.example/1.png"),
                           QStringLiteral("open-url https://p.example/2.png")}));

    // The token comes from the SDK's own key pair.
    const auto tokens = f.platform.issuedTokens();
    // One token serves the submit and both fetches. The assertion also guards the indexing that
    // follows.
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].clientId, f.t.settings.API_KEYwx.toLatin1());
    EXPECT_EQ(tokens[0].clientSecret, f.t.settings.SECRET_KEYwx.toLatin1());
    const auto submits = f.platform.requestsTo(kSubmit);
    ASSERT_EQ(submits.size(), 1u);
    EXPECT_EQ(submits[0].query, "access_token=" + tokens[0].token);
    EXPECT_EQ(submits[0].header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(submits[0].body,
              R"({"text": "\u7f8e\u5c11\u5973", "style": "\u5199\u5b9e\u98ce\u683c", )"
              R"("resolution": "1024*1024", "num": 2})");
    const auto fetches = f.platform.requestsTo(kFetch);
    ASSERT_EQ(fetches.size(), 2u);
    EXPECT_EQ(fetches[1].body, R"({"taskId": 12345678901234567891})");

    // The task handlers' state is not this handler's.
    EXPECT_EQ(f.t.wb->painting.style, QStringLiteral("kept"));
    EXPECT_FALSE(f.t.wb->painting.myaizpid.has_value());
}

TEST(SdkPainting, FailuresShowTheShortRetryBox)
{
    // The number of polls that fit into the time limit. With the 60 seconds named in the
    // time-limit message and the 5-second pauses seen here, that is 12.
    const int limitFetches = TextToImageSdk::kTimeLimit / TextToImageSdk::kPollInterval;
    struct Row
    {
        const char* what;
        std::function<void(Fixture&)> arrange;
        bool waitingLine; // the job returned, so the 3 s pause and the waiting line came first
        int fetches;
    };
    // The submit is answered once, but the fetch gets a handler that gives the same answer however
    // often it is asked, as the time-limit rows need. The inner lambda copies both replies because
    // it outlives this call.
    const auto job = [](QByteArray submit, QByteArray fetch) {
        return [=](Fixture& f) {
            f.platform.script(kSubmit, ScriptedReply::json(submit));
            f.platform.handle(kFetch,
                              [=](const RecordedRequest&) { return ScriptedReply::json(fetch); });
        };
    };
    // The rows follow the run from its first step to its last. In the final row the job itself
    // succeeds and only the check of the addresses fails, which is why it alone has the waiting
    // line.
    const Row rows[] = {
        {"keys refused",
         [&](Fixture& f) {
             // The normal replies are still laid down after the refusal, so the refused keys are
             // the only thing that can stop this run.
             f.platform.refuseClient(f.t.settings.API_KEYwx.toLatin1());
             job(kSubmitted, imageObjects({"https://p.example/1.png"}))(f);
         },
         false, 0},
        {"submit answers an error", job("{\"error_code\": 17, \"error_msg\": \"limit\"}", ""),
         false, 0},
        {"fetch answers no JSON", job(kSubmitted, "<html>busy</html>"), false, 1},
        {"no imgUrls before the time limit", job(kSubmitted, "{\"data\": {\"status\": 0}}"), false,
         limitFetches},
        {"one address when the time limit passes",
         job(kSubmitted, "{\"data\": {\"imgUrls\": [\"https://p.example/1.png\"]}}"), false,
         limitFetches},
        {"second address is a local file",
         job(kSubmitted, imageObjects({"https://p.example/1.png", "file:///etc/passwd"})), true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fixture f;
        row.arrange(f);
        EXPECT_EQ(f.press(paintWithSdk), QString());

        EXPECT_EQ(f.messageTexts(), QStringList{tip(kRetry)});
        EXPECT_EQ(f.t.desktop.statuses.contains(kWaiting), row.waitingLine);
        // Polling pauses last 5 seconds, so a 3-second pause can only be the one that follows a
        // returned job.
        EXPECT_EQ(std::count(f.t.desktop.pauses.begin(), f.t.desktop.pauses.end(),
                             std::chrono::milliseconds(3000)),
                  row.waitingLine ? 1 : 0);
        EXPECT_EQ(f.platform.requestsTo(kFetch).size(), std::size_t(row.fetches));
        // In the local-file row the first address is good, yet neither it nor the web page opens:
        // the addresses are checked before anything is opened.
        EXPECT_TRUE(f.t.desktop.openedUrls.isEmpty());
        // Some status line must exist, or the searches for tokens and keys below would pass on
        // empty text.
        ASSERT_FALSE(f.t.desktop.statuses.isEmpty());
        for (const auto& issued : f.platform.issuedTokens()) {
            EXPECT_FALSE(
                f.t.desktop.statuses.join('\n').contains(QString::fromLatin1(issued.token)));
        }
        EXPECT_FALSE(f.t.desktop.statuses.join('\n').contains(f.t.settings.SECRET_KEYwx));
    }
}

// The service answers a task still being painted in several shapes; each must keep the 5-second
// polling going, and the finished answer that follows opens both pictures.
TEST(SdkPainting, UnfinishedAnswersOfEveryShapeKeepPolling)
{
    const QByteArray finished =
        imageObjects({"https://p.example/1.png", "https://p.example/2.png"});
    // Together the rows fix what counts as finished. Filled addresses are not enough while the
    // status is 0 or a waiting time is given, and status 1 is not enough while the addresses are
    // blank, a single space included.
    const struct
    {
        const char* what;
        QByteArray unfinished;
    } rows[] = {
        {"running, two empty addresses",
         R"({"data": {"status": 0, "imgUrls": [{"image": ""}, {"image": ""}]}})"},
        {"running, two empty plain addresses", R"({"data": {"status": 0, "imgUrls": ["", ""]}})"},
        {"running, addresses already filled in",
         R"({"data": {"status": 0, "imgUrls": ["https://p.example/1.png", )"
         R"("https://p.example/2.png"]}})"},
        {"finished status, addresses still blank",
         R"({"data": {"status": 1, "imgUrls": [{"image": " "}, {"image": ""}]}})"},
        {"one address of two", R"({"data": {"imgUrls": ["https://p.example/1.png", ""]}})"},
        {"queued, with a waiting time",
         R"({"data": {"waiting": "1m", "imgUrls": ["https://p.example/1.png", )"
         R"("https://p.example/2.png"]}})"},
        {"no imgUrls yet", R"({"data": {"status": 0, "waiting": 30}})"},
        {"an empty imgUrls", kRunning},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Fixture f;
        f.platform.script(kSubmit, ScriptedReply::json(kSubmitted));
        f.platform.script(kFetch, ScriptedReply::json(row.unfinished));
        f.platform.script(kFetch, ScriptedReply::json(row.unfinished));
        f.platform.script(kFetch, ScriptedReply::json(finished));

        EXPECT_EQ(f.press(paintWithSdk), QString());

        EXPECT_EQ(f.platform.requestsTo(kFetch).size(), 3u);
        // Two unfinished answers and the finished one make three polls, hence three 5-second
        // pauses before the 3 and 2 seconds that frame the web page.
        EXPECT_EQ(f.pauseMillis(), (std::vector<long long>{5000, 5000, 5000, 3000, 2000}));
        EXPECT_EQ(f.messageTexts(), QStringList());
        EXPECT_TRUE(f.t.desktop.statuses.contains(kWaiting));
        EXPECT_EQ(f.t.desktop.openedUrls,
                  (QStringList{f.t.settings.wxpage, QStringLiteral("https://p.example/1.png"),
                               QStringLiteral("https://p.example/2.png")}));
    }
}

// Only a failed task or the time limit ends the polling, and then with the retry box alone: the
// waiting box would promise pictures that will not come.
TEST(SdkPainting, AFailedTaskOrTheTimeLimitEndsThePolling)
{
    const QByteArray unfinished =
        R"({"data": {"status": 0, "imgUrls": [{"image": ""}, {"image": ""}]}})";
    const int limitFetches = TextToImageSdk::kTimeLimit / TextToImageSdk::kPollInterval;
    // An error code ends the polling at once, even in the second row, where the data beside it
    // still says status 0.
    const struct
    {
        const char* what;
        QList<QByteArray> fetches; // the last one answers every later fetch
        std::size_t fetched;
        QString reason; // on the status line
    } rows[] = {
        {"the task fails while painting",
         {unfinished, R"({"error_code": 282004, "error_msg": "task failed"})"},
         2,
         QStringLiteral("282004")},
        {"an error beside the data",
         {R"({"error_code": 17, "data": {"status": 0}})"},
         1,
         QStringLiteral("17")},
        {"still painting after the limit",
         {unfinished},
         std::size_t(limitFetches),
         QStringLiteral("60 秒")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Fixture f;
        f.platform.script(kSubmit, ScriptedReply::json(kSubmitted));
        // The counter is shared so that the lambda can advance it without being mutable, and
        // copies of the handler keep one count.
        auto served = std::make_shared<int>(0);
        const QList<QByteArray> fetches = row.fetches;
        f.platform.handle(kFetch, [served, fetches](const RecordedRequest&) {
            // Moves through the list and then stays on its last entry: with two replies, the
            // fetches numbered 0, 1 and 2 get entries 0, 1 and 1.
            return ScriptedReply::json(fetches[std::min(int(fetches.size()) - 1, (*served)++)]);
        });

        EXPECT_EQ(f.press(paintWithSdk), QString());

        EXPECT_EQ(f.platform.requestsTo(kFetch).size(), row.fetched);
        EXPECT_EQ(f.messageTexts(), QStringList{tip(kRetry)});
        EXPECT_TRUE(f.t.desktop.openedUrls.isEmpty());
        const std::vector<long long> pauses = f.pauseMillis();
        // There is exactly one polling pause for each fetch, so nothing waits again after the
        // answer that ends the polling.
        EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 5000), std::ptrdiff_t(row.fetched));
        // A single status line leaves room for the reason only; the waiting line would make it
        // two.
        ASSERT_EQ(f.t.desktop.statuses.size(), 1);
        EXPECT_TRUE(f.t.desktop.statuses[0].contains(row.reason))
            << f.t.desktop.statuses[0].toStdString();
    }
}

TEST(SdkPainting, AShellThatRefusesEndsWithTheRetryBoxAfterWhatOpened)
{
    Fixture f;
    f.t.desktop.shellSucceeds = false;
    f.platform.script(kSubmit, ScriptedReply::json(kSubmitted));
    f.platform.script(kFetch, ScriptedReply::json(imageObjects(
                                  {"https://p.example/1.png", "https://p.example/2.png"})));
    EXPECT_EQ(f.press(paintWithSdk), QString());
    // The fake desktop records the address even when it refuses to open it. The web page alone is
    // listed, so the first refusal ends the run before either picture is tried.
    EXPECT_EQ(f.t.desktop.openedUrls, QStringList{f.t.settings.wxpage});
    EXPECT_EQ(f.messageTexts(), QStringList{tip(kRetry)});
}

} // namespace
} // namespace qm::painting::test
