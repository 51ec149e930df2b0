// SPDX-License-Identifier: GPL-3.0-or-later
#include "cutout/cutout_faults.h"
#include "cutout/error_excerpt.h"
#include "cutout/handlers.h"
#include "failures/expected.h"
#include "failures/failure.h"
#include "net/multipart.h"
#include "run/save_and_open.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace qm::cutout {

namespace {

constexpr char kRemoveBgPath[] = "/v1.0/removebg";
constexpr char kApiKeyHeader[] = "X-Api-Key";

QByteArray contentTypeOf(const QByteArray& bytes)
{
    const QMimeType type = QMimeDatabase().mimeTypeForData(bytes);
    return type.name().startsWith(QStringLiteral("image/"))
               ? type.name().toUtf8()
               : QByteArray("application/octet-stream");
}

} // namespace

Asks cutOutAsks()
{
    // Asked before the request: the service counts it, whatever the person answers after.
    SaveDialog dialog;
    dialog.kind = DialogKind::CutOut;
    dialog.title = QStringLiteral("保存抠图");
    dialog.initialName = QStringLiteral("未命名抠图.png");
    dialog.defaultSuffix = QStringLiteral("png");
    return {Ask::refuseUnless([](Workbench& wb) {
                wb.requireSettings({QStringLiteral("kthost"), QStringLiteral("API_KEYkt")});
            }),
            // The path as the run reads it, without line feeds.
            Ask::refuseUnless([](Workbench& wb) {
                checkWholeFile(QString(wb.picture.path()).remove(QLatin1Char('\n')));
            }),
            Ask::saveAs(dialog)};
}

void cutOutBackground(RunContext& wb)
{
    wb.requireSettings({QStringLiteral("kthost"), QStringLiteral("API_KEYkt")});
    QString path = wb.picture.path();
    path.remove(QLatin1Char('\n'));

    const QByteArray picture = readWholeFile(path);
    const SaveTarget target = chosenTarget(wb, DialogKind::CutOut);

    const net::MultipartBody form = net::encodeMultipart({
        {"size", "auto", {}, {}},
        {"image_file", picture, QFileInfo(path).fileName().toUtf8(), contentTypeOf(picture)},
    });
    net::HttpRequest request;
    request.method = "POST";
    request.url = wb.settings.kthost.toUtf8() + kRemoveBgPath;
    request.headers = {{kApiKeyHeader, wb.settings.API_KEYkt.toUtf8()},
                       {"Content-Type", form.contentType}};
    request.body = form.body;

    const net::HttpReply reply = translated<net::NetworkError>(
        [&] { return wb.http.send(request); },
        [](const net::NetworkError& error) { return Failure::network(error); });

    if (reply.status != 200) {
        // An error body could echo what it was sent; the key never leaves through our output.
        QString text = reply.bodyText();
        if (!wb.settings.API_KEYkt.isEmpty()) {
            text.replace(wb.settings.API_KEYkt, QStringLiteral("***"));
        }
        wb.console.out(QStringLiteral("Error: %1 %2").arg(reply.status).arg(text));
        const Failure refused = cutoutRefused(
            reply.status, readableExcerpt(reply.body, wb.settings.API_KEYkt), reply.body.size());
        // The box is where a person always read the service's answer; the run ends as failed.
        wb.tell(QStringLiteral("提示"), refused.reason());
        throw refused;
    }

    writeFileAtomically(target.path, reply.body);
    openResult(wb, target.path);
}

} // namespace qm::cutout
