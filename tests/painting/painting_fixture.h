// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/failure.h"
#include "painting/painting.h"
#include "support/ask_then_run.h"
#include "support/fake_platform.h"
#include "support/pictures.h"
#include "support/test_workbench.h"

#include <QStringList>
#include <vector>

namespace qm::painting::test {

using qm::test::FakePlatform;
using qm::test::RecordedRequest;
using qm::test::ScriptedReply;

inline const QString kTip = QStringLiteral("提示");
inline const QString kRetryNetwork = QStringLiteral("失败，再来一次.可能网络问题.");
inline const QString kRetry = QStringLiteral("失败，再来一次.");
inline const QByteArray kTokenPath = "/oauth/2.0/token";
inline const QByteArray kSubmit = "/rpc/2.0/ernievilg/v1/txt2img";
inline const QByteArray kFetch = "/rpc/2.0/ernievilg/v1/getImg";
inline const QByteArray kSubmitAdv = "/rpc/2.0/ernievilg/v1/txt2imgv2";
inline const QByteArray kFetchAdv = "/rpc/2.0/ernievilg/v1/getImgv2";

// A real picture, as the reference is checked before it is sent, padded after its end so that its
// Base64 text ends in "=="; with "+" and "/" inside it holds the characters a careless writer
// would escape.
inline QByteArray paintingTestPicture()
{
    QByteArray png = qm::test::encode(qm::test::gradientImage(16, 16), "PNG");
    // On a three-byte boundary these give "+/+/", and one byte more gives "==".
    png.append(QByteArray((3 - png.size() % 3) % 3, '\0'));
    png.append("\xfb\xff\xbf", 3);
    png.append('\0');
    return png;
}
inline const QByteArray kPicture = paintingTestPicture();

// The fake platform issuing tokens, a workbench pointed at it, and a chosen picture.
struct Fixture
{
    Fixture() : t(QString::fromLatin1(platform.baseUrl()))
    {
        platform.serveTokens();
        t.choose(t.writeFile(QStringLiteral("ref.png"), kPicture));
    }

    // Runs a handler as the dispatcher would: the reason it ended early, or empty text.
    // Its asks first (the task painters' keys, title and box), then the run, as its button has it.
    QString press(void (*handler)(RunContext&))
    {
        try {
            const Asks asks = handler == paintFromTitle       ? titlePaintingAsks()
                              : handler == paintFromReference ? referencePaintingAsks()
                                                              : Asks{};
            qm::test::askThenRun(*t.wb, asks, handler);
            return {};
        } catch (const Failure& f) {
            return f.reason();
        }
    }

    QList<QByteArray> paths() const
    {
        QList<QByteArray> list;
        for (const RecordedRequest& r : platform.requests()) {
            list << r.path;
        }
        return list;
    }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto& m : t.desktop.messages) {
            texts << m.title + QStringLiteral(": ") + m.text;
        }
        return texts;
    }

    std::vector<long long> pauseMillis() const
    {
        std::vector<long long> ms;
        for (auto p : t.desktop.pauses) {
            ms.push_back(p.count());
        }
        return ms;
    }

    QByteArray painterToken() const
    {
        for (const auto& issued : platform.issuedTokens()) {
            if (issued.clientId == t.settings.API_KEY.toLatin1()) {
                return issued.token;
            }
        }
        return {};
    }

    FakePlatform platform;
    qm::test::TestWorkbench t;
};

inline QString tip(const QString& text)
{
    return kTip + QStringLiteral(": ") + text;
}

inline bool pureAscii(const QByteArray& bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) > 127) {
            return false;
        }
    }
    return true;
}

} // namespace qm::painting::test
