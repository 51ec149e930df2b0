// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/effects.h"
#include "cloud_fixture.h"
#include "core/catalogue.h"
#include "core/operation_run.h"
#include "failures/failure.h"
#include "support/fake_platform.h"
#include "support/test_workbench.h"

#include <QFile>
#include <gtest/gtest.h>

namespace qm::cloud {
namespace {

using test::FakePlatform;
using test::ScriptedReply;

const QByteArray kColourize = "/rest/2.0/image-process/v1/colourize";
using qm::cloud::test::kPicture;
using qm::cloud::test::kPictureInForm;
const QByteArray kResult("\x89PNG\r\n\x1a\n result bytes \x00\xff", 24);

struct Fixture
{
    explicit Fixture(FakePlatform::Transport transport = FakePlatform::Transport::Http)
        : platform(transport), t(QString::fromLatin1(platform.baseUrl()))
    {
        t.http.addTrustedCertificates(FakePlatform::testCaCertificates());
        platform.serveTokens();
    }

    // Runs the handler as the dispatcher would; the failure reason or the cancel's line, or
    // empty on success.
    QString press()
    {
        try {
            const core::Operation& colourize =
                *core::operationNamed(QStringLiteral("HeibaiTXShangse"));
            core::runForm(*t.wb, colourize, Form::Platform);
            const std::optional<DialogKind> cancelled = t.wb->outcome.cancelled;
            return cancelled ? cancelledLine(colourize.label, *cancelled) : QString();
        } catch (const Failure& f) {
            return f.reason();
        }
    }

    FakePlatform platform;
    qm::test::TestWorkbench t;
};

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Colourize, SendsTheFormSavesTheBytesPausesAndOpens)
{
    for (auto transport : {FakePlatform::Transport::Http, FakePlatform::Transport::Https}) {
        SCOPED_TRACE(transport == FakePlatform::Transport::Http ? "http" : "https");
        Fixture f(transport);
        f.platform.script(kColourize, ScriptedReply::json("{\"log_id\": 1, \"image\": \"" +
                                                          kResult.toBase64() + "\"}"));
        f.t.choose(f.t.writeFile(QStringLiteral("cat.jpg"), kPicture));
        f.t.desktop.saveAnswers << f.t.path(QStringLiteral("out.png"));

        ASSERT_EQ(f.press(), QString());

        const auto tokens = f.platform.issuedTokens();
        ASSERT_EQ(tokens.size(), 1u);
        EXPECT_EQ(tokens[0].clientId, f.t.settings.API_KEYtx.toLatin1());
        EXPECT_EQ(tokens[0].clientSecret, f.t.settings.SECRET_KEYtx.toLatin1());
        const auto tokenRequests = f.platform.requestsTo("/oauth/2.0/token");
        ASSERT_EQ(tokenRequests.size(), 1u);
        EXPECT_EQ(tokenRequests[0].method, "GET");
        EXPECT_EQ(tokenRequests[0].query,
                  "grant_type=client_credentials&client_id=" + f.t.settings.API_KEYtx.toLatin1() +
                      "&client_secret=" + f.t.settings.SECRET_KEYtx.toLatin1());

        const auto calls = f.platform.requestsTo(kColourize);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, "POST");
        EXPECT_EQ(calls[0].query, "access_token=" + tokens[0].token);
        EXPECT_EQ(calls[0].headerSpelling("content-type"), QByteArray("content-type"));
        EXPECT_EQ(calls[0].header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        EXPECT_EQ(calls[0].body, "image=" + kPictureInForm);

        ASSERT_EQ(f.t.desktop.saveDialogs.size(), 1u);
        EXPECT_EQ(f.t.desktop.saveDialogs[0].initialName, QStringLiteral("cat-黑白图上色后.png"));
        EXPECT_EQ(fileBytes(f.t.path(QStringLiteral("out.png"))), kResult);
        EXPECT_EQ(f.t.desktop.log(),
                  QStringList({QStringLiteral("save-dialog cat-黑白图上色后.png"),
                               QStringLiteral("pause 1000"),
                               QStringLiteral("open ") + f.t.path(QStringLiteral("out.png"))}));
        EXPECT_TRUE(f.t.desktop.messages.empty());
    }
}

TEST(Colourize, EveryFailureEndsWhereItHappensAndWritesNothing)
{
    enum Stop { NothingSent, ServiceCalled, Saved };
    struct Row
    {
        const char* what;
        std::function<void(Fixture&)> arrange;
        Stop stop;
        const char* reasonHolds;
    };
    // Where to save is asked before anything is sent, so every row answers it.
    const auto chooseCat = [](Fixture& f) {
        f.t.choose(f.t.writeFile(QStringLiteral("cat.jpg"), kPicture));
        f.t.desktop.saveAnswers = {f.t.path(QStringLiteral("out.png"))};
    };
    const Row rows[] = {
        {"token request gets no reply",
         [&](Fixture& f) {
             chooseCat(f);
             f.t.settings.bdhost = QString::fromLatin1(FakePlatform::closedPortUrl());
         },
         NothingSent, "连不上 127.0.0.1"},
        {"token reply is not JSON",
         [&](Fixture& f) {
             chooseCat(f);
             f.platform.script("/oauth/2.0/token", ScriptedReply::json("<html>502</html>", 502));
         },
         NothingSent, "不是预期的格式（HTTP 502）"},
        {"keys refused: 401 without access_token",
         [&](Fixture& f) {
             chooseCat(f);
             f.platform.refuseClient(f.t.settings.API_KEYtx.toLatin1());
         },
         NothingSent, "API Key 不对"},
        {"no picture chosen yet", [](Fixture&) {}, NothingSent, "选择图片"},
        {"picture cannot be opened",
         [](Fixture& f) { f.t.choose(f.t.path(QStringLiteral("gone.jpg"))); }, NothingSent,
         "gone.jpg"},
        {"service closes the connection",
         [&](Fixture& f) {
             chooseCat(f);
             ScriptedReply r = ScriptedReply::json("{\"image\": \"AAAA\"}");
             r.fault = ScriptedReply::Fault::CloseMidBody;
             f.platform.script(kColourize, r);
         },
         ServiceCalled, "没有自动重发"},
        {"service reply is not JSON",
         [&](Fixture& f) {
             chooseCat(f);
             f.platform.script(kColourize, ScriptedReply::json("image=AAAA"));
         },
         ServiceCalled, "不是预期的格式（HTTP 200）"},
        {"200 without image says what the service's error means",
         [&](Fixture& f) {
             chooseCat(f);
             f.platform.script(kColourize,
                               ScriptedReply::json("{\"error_code\": 17, \"error_msg\": "
                                                   "\"Open api daily request limit reached\"}"));
         },
         ServiceCalled,
         "今天的免费额度已经用完。请明天再试，或到平台控制台提高每日额度。（错误码 17）"},
        {"image is not Base64",
         [&](Fixture& f) {
             chooseCat(f);
             f.platform.script(kColourize, ScriptedReply::json("{\"image\": \"not*base64\"}"));
         },
         ServiceCalled, "Base64"},
        {"an error status with image is saved like success",
         [&](Fixture& f) {
             chooseCat(f);
             f.platform.script(kColourize, ScriptedReply::json(
                                               "{\"image\": \"" + kResult.toBase64() + "\"}", 500));
         },
         Saved, ""},
        {"save dialog cancelled: nothing is spent",
         [&](Fixture& f) {
             chooseCat(f);
             f.t.desktop.saveAnswers.clear();
             f.platform.script(kColourize,
                               ScriptedReply::json("{\"image\": \"" + kResult.toBase64() + "\"}"));
         },
         NothingSent, "没有选择保存位置"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fixture f;
        row.arrange(f);
        const QString reason = f.press();
        EXPECT_EQ(reason.isEmpty(), row.stop == Saved) << reason.toStdString();
        EXPECT_TRUE(reason.contains(QString::fromUtf8(row.reasonHolds))) << reason.toStdString();
        EXPECT_EQ(f.platform.requestsTo(kColourize).size(), row.stop == NothingSent ? 0u : 1u);
        EXPECT_TRUE(f.t.desktop.messages.empty());
        EXPECT_EQ(QFile::exists(f.t.path(QStringLiteral("out.png"))), row.stop == Saved);
        EXPECT_EQ(f.t.desktop.openedPaths.size(), row.stop == Saved ? 1 : 0);
        // Nothing the user is shown carries a token.
        for (const auto& issued : f.platform.issuedTokens()) {
            EXPECT_FALSE(reason.contains(QString::fromLatin1(issued.token)));
        }
    }
}

TEST(Colourize, EachPressRequestsItsOwnToken)
{
    Fixture f;
    f.platform.handle(kColourize, [](const test::RecordedRequest&) {
        return ScriptedReply::json("{\"image\": \"" + kResult.toBase64() + "\"}");
    });
    f.t.choose(f.t.writeFile(QStringLiteral("cat.jpg"), kPicture));
    f.t.desktop.saveAnswers << f.t.path(QStringLiteral("a.png")) << f.t.path(QStringLiteral("b"));
    ASSERT_EQ(f.press(), QString());
    ASSERT_EQ(f.press(), QString());
    const auto tokens = f.platform.issuedTokens();
    const auto calls = f.platform.requestsTo(kColourize);
    ASSERT_EQ(tokens.size(), 2u);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(tokens[0].token, tokens[1].token);
    EXPECT_EQ(calls[1].query, "access_token=" + tokens[1].token);
    EXPECT_EQ(fileBytes(f.t.path(QStringLiteral("b.png"))), kResult);
}

TEST(Colourize, AServerWhoseCertificateIsNotTrustedIsRefused)
{
    Fixture f(FakePlatform::Transport::HttpsUntrusted);
    f.t.choose(f.t.writeFile(QStringLiteral("cat.jpg"), kPicture));
    f.t.desktop.saveAnswers << f.t.path(QStringLiteral("out.png"));
    EXPECT_TRUE(f.press().contains(QStringLiteral("证书"))) << f.press().toStdString();
    EXPECT_TRUE(f.platform.requests().empty());
}

} // namespace
} // namespace qm::cloud
