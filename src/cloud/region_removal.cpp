#include "cloud/region_removal.h"

#include "cloud/picture_fit.h"
#include "cloud/platform.h"
#include "net/json_body.h"
#include "workbench/failure.h"
#include "workbench/save_and_open.h"
#include "workbench/whole_number.h"

#include <QDir>
#include <QtNumeric>
#include <array>
#include <exception>

namespace qm::cloud {

namespace {

constexpr char kInpaintingPath[] = "/rest/2.0/image-process/v1/inpainting";

void startPaintProgram(Workbench& wb)
{
    // A fixed path beside the working directory; nothing a service says chooses the program.
    const QString program =
        QDir::toNativeSeparators(QDir::current().filePath(QStringLiteral("zarnik/mspaint.exe")));
    if (!wb.desktop.startProgram(program)) {
        throw Failure(QStringLiteral("无法启动画图程序 %1").arg(program));
    }
}

qint64 coordinate(const Workbench& wb, Entry entry)
{
    const QString text = wb.entries.text(entry);
    const std::optional<qint64> value = wholeNumber(text);
    if (!value) {
        throw Failure(QStringLiteral("“%1”处不是整数：%2").arg(placeholderOf(entry), text));
    }
    return *value;
}

qint64 difference(qint64 edge, qint64 start)
{
    qint64 result = 0;
    if (qSubOverflow(edge, start, &result)) {
        throw Failure(QStringLiteral("区域坐标超出范围"));
    }
    return result;
}

void removeRegion(Workbench& wb, const QString& nameFormat)
{
    if (anyRectanglePlaceholderLeft(wb.entries)) {
        startPaintProgram(wb);
    }
    const QByteArray file = wb.picture.readAll();
    // The rectangle was measured on this very picture, so it is never fitted here, only checked.
    const platform::FittedPicture fitted =
        platform::fitPicture(file, platform::limitsFor(QString::fromLatin1(kInpaintingPath)));
    if (!fitted.note.isEmpty()) {
        throw Failure(QStringLiteral("%1。区域坐标是在原图上量的，所以没有自动缩小；请先把图片缩小"
                                     "到该服务的上限以内，再量坐标。")
                          .arg(fitted.note.section(QStringLiteral("，"), 0, 0)));
    }
    const QByteArray picture = file.toBase64();
    QString token = platform::accessToken(wb, CredentialSet::Effects);

    const qint64 left = coordinate(wb, Entry::Left);
    const qint64 top = coordinate(wb, Entry::Top);
    const qint64 right = coordinate(wb, Entry::Right);
    const qint64 bottom = coordinate(wb, Entry::Bottom);
    // Plain differences: the service judges a rectangle that is empty or lies outside.
    const qint64 width = difference(right, left);
    const qint64 height = difference(bottom, top);

    wb.console.out(QStringLiteral("left:%1").arg(left));
    wb.console.out(QStringLiteral("top:%1").arg(top));
    wb.console.out(QStringLiteral("width:%1").arg(width));
    wb.console.out(QStringLiteral("height:%1").arg(height));

    using net::JsonValue;
    const JsonValue rectangle = JsonValue::object({{QStringLiteral("width"), width},
                                                   {QStringLiteral("height"), height},
                                                   {QStringLiteral("top"), top},
                                                   {QStringLiteral("left"), left}});
    const QByteArray body = net::writeJsonBody(
        JsonValue::object({{QStringLiteral("rectangle"), JsonValue::array({rectangle})},
                           {QStringLiteral("image"), QString::fromLatin1(picture)}}));

    platform::ChargedRequest charged;
    charged.build = [&] {
        return platform::jsonPost(
            platform::serviceAddress(wb, QString::fromLatin1(kInpaintingPath), token), body);
    };
    charged.renewToken = [&] { token = platform::accessToken(wb, CredentialSet::Effects); };
    charged.sentFields = {QStringLiteral("rectangle"), QStringLiteral("image")};
    charged.keySetting = wb.settings.apiKeyName(CredentialSet::Effects);
    const net::JsonValue reply =
        platform::replyJson(platform::sendCharged(wb, charged), QStringLiteral("区域去除服务"));
    const QByteArray result = platform::decodeResultMember(reply, QStringLiteral("image"));
    saveAndOpen(wb, result, nameFormat);
}

void showGuardBox(Workbench& wb, const QString& reason)
{
    // The box is the one users know; the status line says what actually went wrong.
    wb.desktop.status(reason);
    wb.desktop.message(QStringLiteral("注意"), QStringLiteral("缺少区域坐标参数或其他问题.."));
}

} // namespace

void quyubetter(Workbench& wb, const QString& nameFormat)
{
    wb.desktop.message(QStringLiteral("注意"),
                       QStringLiteral("先点击选择图片的按钮，然后在画图软件左or右下角记录图片去除"
                                      "区域的坐标后填写 然后本点击区域去除按钮。."));
    // Missing keys get their own message naming the setting, not the guard's vague one.
    wb.requireSettings({QStringLiteral("bdhost")});
    wb.requireCredentials(CredentialSet::Effects);
    try {
        removeRegion(wb, nameFormat);
    } catch (const Failure& f) {
        showGuardBox(wb, f.reason());
    } catch (const net::NetworkError& e) {
        showGuardBox(wb, e.reason());
    } catch (const std::exception& e) {
        showGuardBox(wb, QString::fromUtf8(e.what()));
    }
}

} // namespace qm::cloud
