// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/region_removal.h"

#include "cloud/cloud_faults.h"
#include "cloud/endpoints.h"
#include "cloud/picture_fit.h"
#include "cloud/platform.h"
#include "cloud/region_fit.h"
#include "codec/picture_file.h"
#include "codec/png_codec.h"
#include "failures/expected.h"
#include "failures/failure.h"
#include "failures/failure_words.h"
#include "files/file_io.h"
#include "net/json_body.h"
#include "run/guard.h"
#include "run/region_entries.h"
#include "run/save_and_open.h"
#include "run/whole_number.h"

#include <QDir>
#include <QRect>
#include <QtNumeric>
#include <array>
#include <exception>

namespace qm::cloud {

namespace {

qint64 difference(qint64 edge, qint64 start)
{
    qint64 result = 0;
    if (qSubOverflow(edge, start, &result)) {
        throw regionOverflow();
    }
    return result;
}

struct Sent
{
    qint64 left, top, width, height;
};

// The picture over the service's limits goes scaled, and the rectangle with it by the same
// factor; the user measured it on the photo, so it is carried, never refused.
Sent carried(RunContext& wb, const platform::FittedPicture& fitted, qint64 left, qint64 top,
             qint64 right, qint64 bottom, QRect& onPhoto)
{
    const std::optional<QRect> inside = insidePicture(left, top, right, bottom, fitted.shown);
    if (!inside) {
        throw regionOutsideSent(fitted.shown);
    }
    onPhoto = *inside;
    const QRect sent = carriedTo(*inside, fitted.shown, fitted.sent);
    wb.sink.status(QStringLiteral("%1；去除区域按同一比例换算为 left %2 top %3 width %4 "
                                  "height %5")
                       .arg(fitted.note)
                       .arg(sent.left())
                       .arg(sent.top())
                       .arg(sent.width())
                       .arg(sent.height()));
    return {sent.left(), sent.top(), sent.width(), sent.height()};
}

// The service answers at the size it was sent; the photo keeps its own, with only the
// rectangle (and a feathered margin) taken from the answer.
QByteArray atPhotoSize(RunContext& wb, const QByteArray& file, const QByteArray& result,
                       const QRect& onPhoto)
{
    const QImage returned =
        translated<Failure>([&] { return platform::decodeUpright(result); },
                            [](const Failure&) { return regionReplyUndecodable(); });
    const QImage photo = platform::decodeUpright(file);
    const QImage placed = placedBack(photo, returned, onPhoto);
    wb.sink.status(QStringLiteral("已把返回图片的去除区域放回原图，结果保持原图的 %1×%2")
                       .arg(photo.width())
                       .arg(photo.height()));
    return translated<codec::CodecError>(
        [&] { return codec::encodePng(codec::fromQImage(placed)); },
        [](const codec::CodecError& e) {
            return Failure::encoding(QStringLiteral("区域去除的结果"), QStringLiteral("PNG"), e);
        });
}

void removeRegion(RunContext& wb)
{
    const QByteArray file = wb.picture.readAll();
    const platform::FittedPicture fitted = platform::fitPicture(file, platform::kInpainting);
    const QByteArray picture = fitted.bytes.toBase64();
    const auto [left, top, right, bottom] = readRegionEntries(wb.entries);

    const bool scaled = !fitted.note.isEmpty();
    QRect onPhoto;
    // Within the limits, plain differences: the service judges a rectangle that is empty or lies
    // outside.
    const Sent sent = scaled ? carried(wb, fitted, left, top, right, bottom, onPhoto)
                             : Sent{left, top, difference(right, left), difference(bottom, top)};

    // Everything checked here is checked before a token is spent.
    const SaveTarget target = chosenTarget(wb);
    QString token = platform::accessToken(wb, CredentialSet::Effects);

    wb.console.out(QStringLiteral("left:%1").arg(sent.left));
    wb.console.out(QStringLiteral("top:%1").arg(sent.top));
    wb.console.out(QStringLiteral("width:%1").arg(sent.width));
    wb.console.out(QStringLiteral("height:%1").arg(sent.height));

    using net::JsonValue;
    const JsonValue rectangle = JsonValue::object({{QStringLiteral("width"), sent.width},
                                                   {QStringLiteral("height"), sent.height},
                                                   {QStringLiteral("top"), sent.top},
                                                   {QStringLiteral("left"), sent.left}});
    const QByteArray body = net::writeJsonBody(
        JsonValue::object({{QStringLiteral("rectangle"), JsonValue::array({rectangle})},
                           {QStringLiteral("image"), QString::fromLatin1(picture)}}));

    platform::ChargedRequest charged;
    charged.build = [&] {
        return platform::jsonPost(
            platform::serviceAddress(wb, QString::fromLatin1(platform::kInpainting.path), token),
            body);
    };
    charged.renewToken = [&] { token = platform::accessToken(wb, CredentialSet::Effects); };
    charged.sentFields = {QStringLiteral("rectangle"), QStringLiteral("image")};
    charged.keySetting = wb.settings.apiKeyName(CredentialSet::Effects);
    const net::JsonValue reply =
        platform::replyJson(platform::sendCharged(wb, charged), QStringLiteral("区域去除服务"));
    const QByteArray result = platform::decodeResultMember(reply, QStringLiteral("image"));
    saveAndOpen(wb, scaled ? atPhotoSize(wb, file, result, onPhoto) : result, target);
}

// The box is the one users know; the status line says what actually went wrong.
const GuardBox kInputGuard{QStringLiteral("注意"), QStringLiteral("缺少区域坐标参数或其他问题..")};

} // namespace

Asks regionRemovalAsks(const QString& nameFormat)
{
    return {
        Ask::box(QStringLiteral("注意"), regionRemovalNote()),
        // Missing keys get their own message naming the setting, not the guard's vague one.
        Ask::refuseUnless([](Workbench& wb) {
            wb.requireSettings({QStringLiteral("bdhost")});
            wb.requireCredentials(CredentialSet::Effects);
        }),
        Ask::goOnIf([](Workbench& wb) {
            return guarded(wb, kInputGuard, [&wb] {
                checkWholeFile(wb.picture.path()); // the rectangle is on it
                measureRegionWhileMissing(wb);
                readRegionEntries(wb.entries);
            });
        }),
        Ask::saveAs(nameFormat),
    };
}

void removeMarkedRegion(RunContext& wb)
{
    wb.requireSettings({QStringLiteral("bdhost")});
    wb.requireCredentials(CredentialSet::Effects);
    guarded(wb, kInputGuard, [&] { removeRegion(wb); });
}

} // namespace qm::cloud
