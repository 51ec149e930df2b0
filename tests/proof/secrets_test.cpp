// SPDX-License-Identifier: GPL-3.0-or-later
// Every credential with a value of its own, every button pressed against a healthy platform, one
// that echoes what it was sent back into its errors, one that redirects elsewhere, and one that
// cannot be reached: no key, secret or token may reach standard output, standard error, the
// status line or a message box.

#include "cutout/handlers.h"
#include "failures/failure.h"
#include "proof/platform_replies.h"
#include "support/catalogue_forms.h"
#include "support/fake_platform.h"
#include "support/pictures.h"
#include "support/test_workbench.h"

#include <QDir>
#include <QMutex>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

// Letters and digits, as the settings require; each says which credential it is.
void giveDistinctCredentials(Settings& s)
{
    s.API_KEYtx = QStringLiteral("LEAKtxApiKey9f3a1c7e5b2d");
    s.SECRET_KEYtx = QStringLiteral("LEAKtxSecret4e8b0d6f2a9c1e7b3d5f");
    s.API_KEYsx = QStringLiteral("LEAKsxApiKey1b2c3d4e5f6a");
    s.SECRET_KEYsx = QStringLiteral("LEAKsxSecret7a8b9c0d1e2f3a4b5c6d");
    s.API_KEYdw = QStringLiteral("LEAKdwApiKey6f5e4d3c2b1a");
    s.SECRET_KEYdw = QStringLiteral("LEAKdwSecret0f9e8d7c6b5a4f3e2d1c");
    s.API_KEY = QStringLiteral("LEAKaiApiKey2c4e6a8b0d1f");
    s.SECRET_KEY = QStringLiteral("LEAKaiSecret3d5f7b9a1c2e4f6a8b0d");
    s.API_KEYwx = QStringLiteral("LEAKwxAccess8e6c4a2f0d9b7e5c3a1f");
    s.SECRET_KEYwx = QStringLiteral("LEAKwxSecret5b3d1f9e7c5a3b1d9f7e");
    s.API_KEYkt = QStringLiteral("LEAKktApiKey4a6c8e0b2d1f");
    s.authhost = s.tokenAddress(CredentialSet::Effects);
}

QStringList credentialsOf(const Settings& s)
{
    return {s.API_KEYtx, s.SECRET_KEYtx, s.API_KEYsx, s.SECRET_KEYsx, s.API_KEYdw, s.SECRET_KEYdw,
            s.API_KEY,   s.SECRET_KEY,   s.API_KEYwx, s.SECRET_KEYwx, s.API_KEYkt};
}

enum class Platform { Healthy, Echoing, RefusingKeys, Redirecting, Unreachable };

const char* nameOf(Platform p)
{
    switch (p) {
    case Platform::Healthy:
        return "healthy platform";
    case Platform::Echoing:
        return "platform echoing requests into its errors";
    case Platform::RefusingKeys:
        return "platform refusing the keys it quotes";
    case Platform::Redirecting:
        return "platform redirecting elsewhere";
    case Platform::Unreachable:
        return "platform out of reach";
    }
    return "?";
}

// Everything a request carried, as a careless service might quote it back.
QByteArray echoOf(const RecordedRequest& r)
{
    QByteArray echo = r.method + " " + r.path + "?" + r.query + " ";
    for (const FakeHeader& h : r.headers) {
        echo += h.first + ": " + h.second + "; ";
    }
    echo += r.body.left(200);
    return echo.replace('"', '\'').replace('\\', '/');
}

struct Session
{
    explicit Session(Platform kind) : t(QString::fromLatin1(platform.baseUrl()))
    {
        giveDistinctCredentials(t.settings);
        t.settings.timeout_seconds = 2;
        t.http.setInactivityLimit(std::chrono::seconds(2));
        const QByteArray b64 = encode(gradientImage(4, 4), "PNG").toBase64();
        switch (kind) {
        case Platform::Healthy:
            serveHealthy(platform);
            platform.setDefaultReply(ScriptedReply::json(
                "{\"image\": \"" + b64 + "\", \"image_processed\": \"" + b64 + "\"}"));
            platform.handle(kToken, [this](const RecordedRequest& r) {
                QMutexLocker lock(&mutex);
                // Unlike any credential, so a token leak is told apart from a key leak.
                const QString token =
                    QStringLiteral("24.TOKEN%1x%2")
                        .arg(tokens.size() + 1)
                        .arg(QString::fromLatin1(r.queryItem("client_id").value_or("?").left(6)));
                tokens << token;
                return ScriptedReply::json("{\"access_token\": \"" + token.toUtf8() + "\"}");
            });
            break;
        case Platform::Echoing: {
            const auto echo = [](const RecordedRequest& r) {
                if (r.path == kRemoveBg) {
                    ScriptedReply reply = ScriptedReply::json("refused: " + echoOf(r), 403);
                    reply.contentType = "text/plain";
                    return reply;
                }
                if (r.path == kToken) {
                    // A token still comes, so the services are reached and can echo it.
                    return ScriptedReply::json(
                        "{\"access_token\": \"24.TOKENecho\", \"error_description\": \"" +
                        echoOf(r) + "\"}");
                }
                return ScriptedReply::json(
                    "{\"error_code\": 110, \"error_msg\": \"bad request " + echoOf(r) + "\"}", 400);
            };
            tokens << QStringLiteral("24.TOKENecho");
            for (const QByteArray& path : kPlatformPaths) {
                platform.handle(path, echo);
            }
            platform.setDefaultReply(ScriptedReply::json(
                "{\"error_code\": 110, \"error_msg\": \"Access token invalid\"}", 400));
            platform.handle("/rest/2.0/image-process/v1/style_trans", echo);
            break;
        }
        case Platform::RefusingKeys:
            platform.handle(kToken, [](const RecordedRequest& r) {
                return ScriptedReply::json("{\"error\": \"invalid_client\", \"error_description\": "
                                           "\"unknown client: " +
                                               echoOf(r) + "\"}",
                                           401);
            });
            platform.setDefaultReply(ScriptedReply::json(
                "{\"error_code\": 110, \"error_msg\": \"Access token invalid\"}", 400));
            break;
        case Platform::Redirecting:
            for (const QByteArray& path : kPlatformPaths) {
                platform.handle(path, [](const RecordedRequest& r) {
                    return ScriptedReply::redirect("http://127.0.0.2:9" + r.path + "?" + r.query);
                });
            }
            break;
        case Platform::Unreachable:
            t.settings.bdhost = QString::fromLatin1(FakePlatform::closedPortUrl());
            t.settings.kthost = t.settings.bdhost;
            t.settings.authhost = t.settings.tokenAddress(CredentialSet::Effects);
            break;
        }

        const QString picture = t.path(QStringLiteral("cat.png"));
        QImage transparent = gradientImage(24, 18, QImage::Format_ARGB32);
        transparent.setPixelColor(0, 0, QColor(0, 0, 0, 0));
        save(transparent, picture, "PNG");
        save(gradientImage(10, 10), t.path(QStringLiteral("background.jpg")), "JPG");
        QDir().mkpath(t.path(QStringLiteral("in")));
        QDir().mkpath(t.path(QStringLiteral("out")));
        save(transparent, t.path(QStringLiteral("in/page.png")), "PNG");
        t.choose(picture);
        t.entries.setText(Entry::Left, QStringLiteral("1"));
        t.entries.setText(Entry::Top, QStringLiteral("1"));
        t.entries.setText(Entry::Right, QStringLiteral("5"));
        t.entries.setText(Entry::Bottom, QStringLiteral("5"));
        t.entries.setText(Entry::Style, QStringLiteral("5"));
        t.entries.setText(Entry::Denoise, QStringLiteral("50"));
        t.entries.setText(Entry::Rows, QStringLiteral("2"));
        t.entries.setText(Entry::Columns, QStringLiteral("2"));
    }

    void answerDialogs(int n)
    {
        t.desktop.openAnswers = {t.path(QStringLiteral("background.jpg"))};
        t.desktop.saveAnswers = {t.path(QStringLiteral("result-%1.png").arg(n))};
        t.desktop.folderAnswers = {t.path(QStringLiteral("in")), t.path(QStringLiteral("out"))};
    }

    QMutex mutex;
    QStringList tokens;
    FakePlatform platform;
    TestWorkbench t;
};

HandlerTable allHandlers()
{
    HandlerTable table = qm::test::catalogueForms();
    // The screenshot waits for a drag over a real screen and sends nothing; its own tests drive it.
    table.remove(QStringLiteral("vabojietu"));
    return table;
}

TEST(Secrets, NoCredentialOrTokenReachesAnythingSeenOrLogged)
{
    const HandlerTable handlers = allHandlers();
    QStringList names = handlers.keys();
    names.sort();
    int runs = 0;
    for (Platform kind : {Platform::Healthy, Platform::Echoing, Platform::RefusingKeys,
                          Platform::Redirecting, Platform::Unreachable}) {
        Session run(kind);
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString() + " on a " + nameOf(kind));
            ++runs;
            run.answerDialogs(runs);
            const auto boxesBefore = run.t.desktop.messages.size();
            const auto statusesBefore = run.t.desktop.statuses.size();
            const auto outBefore = run.t.console.outLines.size();
            const auto errBefore = run.t.console.errLines.size();

            ::testing::internal::CaptureStdout();
            ::testing::internal::CaptureStderr();
            QString statusLine; // what the dispatcher shows for a Failure
            try {
                handlers.value(name)(*run.t.wb);
            } catch (const Failure& f) {
                statusLine = f.reason();
            } catch (const std::exception& e) {
                statusLine = QString::fromUtf8(e.what());
            }
            const QString out = QString::fromStdString(::testing::internal::GetCapturedStdout());
            const QString err = QString::fromStdString(::testing::internal::GetCapturedStderr());

            QStringList seen = {statusLine, out, err};
            for (auto i = boxesBefore; i < run.t.desktop.messages.size(); ++i) {
                seen << run.t.desktop.messages[i].title << run.t.desktop.messages[i].text;
            }
            seen << run.t.desktop.statuses.mid(statusesBefore);
            seen << run.t.console.outLines.mid(outBefore);
            seen << run.t.console.errLines.mid(errBefore);
            const QString all = seen.join(QLatin1Char('\n'));

            QStringList secrets = credentialsOf(run.t.settings);
            {
                QMutexLocker lock(&run.mutex);
                secrets << run.tokens;
            }
            for (const QString& secret : secrets) {
                EXPECT_FALSE(all.contains(secret)) << secret.toStdString() << " shown in:\n"
                                                   << all.toStdString();
            }
            // Whatever the keys look like, "LEAK" and "TOKEN" only stand in them.
            EXPECT_FALSE(all.contains(QStringLiteral("LEAK")) ||
                         all.contains(QStringLiteral("TOKEN")))
                << all.toStdString();
        }
    }
    std::printf("secrets: %d runs of %lld handlers\n", runs, qlonglong(names.size()));
}

} // namespace
} // namespace qm::test
