// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/recognition.h"

#include "cloud/endpoints.h"
#include "cloud/platform.h"
#include "failures/failure.h"
#include "run/save_and_open.h"

#include <QDir>
#include <QSaveFile>
#include <chrono>

namespace qm::cloud {

namespace {

// The twins differ only in these.
struct Recognition
{
    const char* endpoint;
    QString reportName;
};

const Recognition kAnimal = {platform::kAnimal.path, QStringLiteral("可能的动物.txt")};
const Recognition kPlant = {platform::kPlant.path, QStringLiteral("可能的植物.txt")};

// UTF-8 whatever the system's encoding, so every character of the answer survives; text mode
// gives the platform's own line ends. QSaveFile leaves no empty report behind a failed write.
void writeReport(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        throw Failure::file(Failure::FileStep::Write, path, file.errorString());
    }
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw Failure::file(Failure::FileStep::Write, path, reason);
    }
}

void recognize(RunContext& wb, const Recognition& twin)
{
    // The picture is checked before a token is spent on it.
    const QString endpoint = QString::fromLatin1(twin.endpoint);
    platform::checkSettings(wb, CredentialSet::Recognition);
    const QByteArray picture = platform::preparedPicture(wb, endpoint, wb.picture.readAll());
    const SaveTarget target = chosenTarget(wb, DialogKind::Report);
    // A refused token goes out as "None"; the service's refusal of it then asks for a new token
    // once more, and that request names the key at fault.
    QString token = platform::accessTokenByPost(wb, CredentialSet::Recognition)
                        .value_or(QStringLiteral("None"));
    const QByteArray body = net::encodeForm({{"image", picture.toBase64()}});

    platform::ChargedRequest charged;
    charged.build = [&] {
        net::HttpRequest request;
        request.method = "POST";
        request.url = platform::serviceAddress(wb, endpoint, token);
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                           {"Accept", "application/json"}};
        request.body = body;
        return request;
    };
    charged.renewToken = [&] {
        token = platform::accessToken(wb, CredentialSet::Recognition, platform::TokenForm::Post);
    };
    charged.sentFields = {QStringLiteral("image")};
    charged.keySetting = wb.settings.apiKeyName(CredentialSet::Recognition);
    // Any answer but the platform's error reply becomes the report, JSON or not.
    const QString report = reportLines(platform::sendCharged(wb, charged).reply.bodyText());

    writeReport(target.path, report);
    wb.sink.pause(std::chrono::seconds(2));
    openResult(wb, target.path);
}

} // namespace

QString reportLines(QString reply)
{
    const QChar lineFeed(QLatin1Char('\n'));
    reply.replace(QStringLiteral("[{"), lineFeed);
    reply.replace(QStringLiteral("},{"), lineFeed);
    reply.replace(QStringLiteral("}],"), lineFeed);
    return reply;
}

namespace {

Asks reportAsks(const Recognition& twin)
{
    SaveDialog dialog;
    dialog.kind = DialogKind::Report;
    dialog.initialName = twin.reportName;
    dialog.defaultSuffix = QStringLiteral("txt");
    return {Ask::refuseUnless(
                [](Workbench& wb) { platform::checkSettings(wb, CredentialSet::Recognition); }),
            pictureCheck(), Ask::saveAs(dialog)};
}

} // namespace

Asks animalAsks()
{
    return reportAsks(kAnimal);
}

Asks plantAsks()
{
    return reportAsks(kPlant);
}

void recogniseAnimal(RunContext& wb)
{
    recognize(wb, kAnimal);
}

void recognisePlant(RunContext& wb)
{
    recognize(wb, kPlant);
}

} // namespace qm::cloud
