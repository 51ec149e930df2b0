// SPDX-License-Identifier: GPL-3.0-or-later
// Every request that costs quota recovers by the same rules: an expired token is replaced once,
// "too many requests" is waited out three times at most, and a request that got no reply is never
// sent again. One table over the request kinds, each run as its button runs it.

#include "failures/failure.h"
#include "proof/platform_replies.h"
#include "support/catalogue_forms.h"
#include "support/fake_platform.h"
#include "support/pictures.h"
#include "support/test_workbench.h"

#include <QDir>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

const QByteArray kHandwriting = "/rest/2.0/ocr/v1/remove_handwriting";

struct Kind
{
    const char* name;
    QString handler;
    QByteArray target;
    // Requests to the target on a good day: the painting tasks fetch twice by their own schedule.
    std::size_t calls = 1;
    // The first of the fetches fails without a word by design: the second one decides.
    bool firstFailsSilently = false;
};

const Kind kKinds[] = {
    {"one-picture form (dehaze)", QStringLiteral("quwu"), kDehaze},
    {"batch handwriting, one file", QStringLiteral("quchushouxiemany"), kHandwriting},
    {"region removal", QStringLiteral("quyubetter"), kInpainting},
    {"animal recognition", QStringLiteral("shadongwu"), kAnimal},
    {"painting submit", QStringLiteral("AIgetImage2"), kSubmit},
    {"painting fetches", QStringLiteral("AIgetImage2"), kFetch, 2},
    {"reference painting submit", QStringLiteral("AIgetImage2advv"), kSubmitAdv},
    {"reference painting fetches", QStringLiteral("AIgetImage2advv"), kFetchAdv, 2, true},
    {"SDK painting submit", QStringLiteral("AIgetImage"), kSubmit},
    {"SDK painting polling", QStringLiteral("AIgetImage"), kFetch},
};

ScriptedReply platformError(const QByteArray& code)
{
    return ScriptedReply::json("{\"error_code\": " + code +
                               ", \"error_msg\": \"Open api says no\", \"log_id\": 5}");
}

// A healthy platform issuing a new token for every token request, a workbench ready for each
// button: a picture, the rectangle and style entries, answers to the save and folder dialogs.
struct Press
{
    explicit Press(const Kind& kind) : kind(kind), t(QString::fromLatin1(platform.baseUrl()))
    {
        serveHealthy(platform);
        platform.serveTokens();
        platform.handle(kHandwriting, [](const RecordedRequest&) {
            return ScriptedReply::json("{\"image_processed\": \"" + kResult.toBase64() + "\"}");
        });
        const QByteArray png = encode(gradientImage(24, 18), "PNG");
        t.choose(t.writeFile(QStringLiteral("cat.png"), png));
        QDir(t.dir.path()).mkpath(QStringLiteral("in"));
        QDir(t.dir.path()).mkpath(QStringLiteral("out"));
        t.writeFile(QStringLiteral("in/page.png"), png);
        t.desktop.folderAnswers << t.path(QStringLiteral("in")) << t.path(QStringLiteral("out"));
        t.desktop.saveAnswers << t.path(QStringLiteral("result.out"));
        t.entries.setText(Entry::Left, QStringLiteral("1"));
        t.entries.setText(Entry::Top, QStringLiteral("2"));
        t.entries.setText(Entry::Right, QStringLiteral("5"));
        t.entries.setText(Entry::Bottom, QStringLiteral("6"));
        t.entries.setText(Entry::Style, QStringLiteral("5"));
        handlers = qm::test::catalogueForms();
    }

    // Presses the button as the dispatcher does; true when the run went to its end.
    bool press()
    {
        try {
            handlers.value(kind.handler)(*t.wb);
            return true;
        } catch (const Failure& f) {
            reason = f.reason();
            return false;
        }
    }

    // Everything the user was told: the status line's lines and the dispatcher's reason.
    bool told(const QString& words) const
    {
        return reason.contains(words) || !t.desktop.statuses.filter(words).isEmpty();
    }
    QString everythingTold() const { return (t.desktop.statuses + QStringList{reason}).join('\n'); }

    std::size_t calls() const { return platform.requestsTo(kind.target).size(); }
    long long secondsCountedDown() const
    {
        return std::count(t.desktop.pauses.begin(), t.desktop.pauses.end(),
                          std::chrono::milliseconds(1000));
    }

    const Kind& kind;
    FakePlatform platform;
    TestWorkbench t;
    HandlerTable handlers;
    QString reason;
};

TEST(QuotaRecovery, AnExpiredTokenIsReplacedOnceAndTheRequestSentOnceMore)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Press run(kind);
        run.platform.script(kind.target, platformError("110"));
        EXPECT_TRUE(run.press()) << run.reason.toStdString();

        const auto tokens = run.platform.issuedTokens();
        ASSERT_EQ(tokens.size(), 2u) << "exactly one new token";
        const auto sent = run.platform.requestsTo(kind.target);
        ASSERT_EQ(sent.size(), kind.calls + 1);
        EXPECT_EQ(sent[0].query, "access_token=" + tokens[0].token);
        // The new token goes with every later request of the run, not only the repeat.
        for (std::size_t i = 1; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].query, "access_token=" + tokens[1].token) << i;
        }
        EXPECT_EQ(sent[1].body, sent[0].body);
        EXPECT_TRUE(run.told(QStringLiteral("重新申请令牌"))) << run.everythingTold().toStdString();
    }
}

TEST(QuotaRecovery, TooManyRequestsIsWaitedOutThreeTimesThenTold)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Press run(kind);
        for (int i = 0; i < 4; ++i) {
            run.platform.script(kind.target, platformError("18"));
        }
        run.press();

        // Four tries of this request; a painting's own second fetch still follows on its
        // schedule, but gets no back-offs of its own.
        EXPECT_EQ(run.calls(), 4 + kind.calls - 1);
        EXPECT_EQ(run.platform.issuedTokens().size(), 1u);
        EXPECT_EQ(run.secondsCountedDown(), 1 + 2 + 4);
        EXPECT_TRUE(run.told(QStringLiteral("平台说请求太频繁（错误码 18），第 3 次重试")));
        if (!kind.firstFailsSilently) {
            EXPECT_TRUE(run.told(QStringLiteral("请求太频繁，超过了平台每秒允许的次数")))
                << run.everythingTold().toStdString();
            EXPECT_TRUE(run.told(QStringLiteral("错误码 18；log_id 5")));
        }
    }
}

TEST(QuotaRecovery, ARequestThatGotNoReplyIsNeverSentAgain)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Press run(kind);
        ScriptedReply dropped = healthyReply(kind.target);
        dropped.fault = ScriptedReply::Fault::DropBeforeReply;
        run.platform.script(kind.target, dropped);
        run.press();

        EXPECT_EQ(run.calls(), kind.calls);
        EXPECT_EQ(run.platform.issuedTokens().size(), 1u);
        EXPECT_EQ(run.told(QStringLiteral("没有自动重发")), !kind.firstFailsSilently)
            << run.everythingTold().toStdString();
        EXPECT_FALSE(run.everythingTold().contains(QStringLiteral("access_token")));
    }
}

} // namespace
} // namespace qm::test
