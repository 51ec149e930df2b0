// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/failure.h"
#include "support/catalogue_forms.h"
#include "support/fake_platform.h"
#include "support/pictures.h"
#include "support/test_workbench.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qm::cloud::test {

using qm::test::FakePlatform;
using qm::test::RecordedRequest;
using qm::test::ScriptedReply;

// A real 64 x 64 PNG (over every service's smallest side), as the services check what they are
// sent, padded after its end so that its Base64 text ends in "=="; with "+" and "/" inside it holds
// every character a form must escape.
inline QByteArray cloudTestPicture()
{
    QByteArray png = qm::test::encode(qm::test::gradientImage(64, 64), "PNG");
    while (png.size() % 3 != 1) {
        png.append('\0');
    }
    return png;
}
inline const QByteArray kPicture = cloudTestPicture();
inline const QByteArray kPictureBase64 = kPicture.toBase64();
inline const QByteArray kPictureInForm =
    QByteArray(kPictureBase64).replace("+", "%2B").replace("/", "%2F").replace("=", "%3D");

// The fake platform issuing tokens and a workbench pointed at it; handlers run by the names the
// buttons call them.
struct CloudFixture
{
    CloudFixture() : t(QString::fromLatin1(platform.baseUrl()))
    {
        platform.serveTokens();
        handlers = qm::test::catalogueForms();
    }

    // Runs the handler as the dispatcher would; the failure reason, or empty on success.
    QString press(const QString& name)
    {
        if (!handlers.contains(name)) {
            return QStringLiteral("no handler ") + name;
        }
        try {
            handlers.value(name)(*t.wb);
            return {};
        } catch (const Failure& f) {
            return f.reason();
        }
    }

    void chooseCat() { t.choose(t.writeFile(QStringLiteral("cat.jpg"), kPicture)); }

    FakePlatform platform;
    qm::test::TestWorkbench t;
    HandlerTable handlers;
};

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A JSON reply holding bytes as Base64 under one member.
inline ScriptedReply pictureReply(const QByteArray& member, const QByteArray& bytes)
{
    return ScriptedReply::json("{\"log_id\": 7, \"" + member + "\": \"" + bytes.toBase64() + "\"}");
}

} // namespace qm::cloud::test
