// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/effects.h"

#include "cloud/endpoints.h"
#include "cloud/platform.h"
#include "failures/failure.h"
#include "files/file_io.h"
#include "run/save_and_open.h"

namespace qm::cloud {

namespace {

Ask keysOf(CredentialSet set)
{
    return Ask::refuseUnless([set](Workbench& wb) { platform::checkSettings(wb, set); });
}

const QString kStyleNote = QStringLiteral("先点击选择图片的按钮,选择第一个图，然后点击 自定义风格 "
                                          "选择第二个图片，输出混合图层画面。.");

} // namespace

Asks effectAsks(const Effect& effect)
{
    return {keysOf(effect.credentials), pictureCheck(), Ask::saveAs(effect.nameFormat)};
}

Asks savedAsks(const QString& nameFormat, CredentialSet set)
{
    return {keysOf(set), pictureCheck(), Ask::saveAs(nameFormat)};
}

Asks customStyleAsks(const QString& nameFormat)
{
    return {Ask::box(QStringLiteral("注意"), kStyleNote), keysOf(CredentialSet::Effects),
            pictureCheck(), Ask::file(DialogKind::StylePicture), Ask::saveAs(nameFormat)};
}

void runEffect(RunContext& wb, const Effect& effect)
{
    // Everything that can be checked here is, before a token is spent or a byte is uploaded.
    platform::checkSettings(wb, effect.credentials);
    const QByteArray picture = platform::preparedPicture(wb, effect.endpoint, wb.picture.readAll());
    const SaveTarget target = chosenTarget(wb);
    platform::Session session(wb, effect.credentials);
    const QByteArray result =
        session.postPicture(effect.endpoint, picture, effect.extraFields, effect.resultMember);
    saveAndOpen(wb, result, target);
}

void denoise(RunContext& wb)
{
    const QString path = QString::fromLatin1(platform::kDenoise.path);
    platform::checkSettings(wb, CredentialSet::Effects);
    const QByteArray picture = platform::preparedPicture(wb, path, wb.picture.readAll());
    const SaveTarget target = chosenTarget(wb);
    platform::Session session(wb, CredentialSet::Effects);
    // Sent as typed: the service is the judge of the coefficient.
    const QByteArray option = wb.entries.text(Entry::Denoise).toUtf8();
    const QByteArray result =
        session.postPicture(path, picture, {{"option", option}}, QStringLiteral("result"));
    saveAndOpen(wb, result, target);
}

void customStyle(RunContext& wb)
{
    const QString path = QString::fromLatin1(platform::kCustomStyle.path);
    platform::checkSettings(wb, CredentialSet::Effects);
    const QByteArray content = platform::preparedPicture(wb, path, wb.picture.readAll());
    const QByteArray style = platform::preparedPicture(
        wb, path, readWholeFile(wb.request.chosen(DialogKind::StylePicture)));
    const SaveTarget target = chosenTarget(wb);
    platform::Session session(wb, CredentialSet::Effects);
    const QByteArray result =
        session.postPicture(path, content, {{"style", style.toBase64()}}, QStringLiteral("image"));
    saveAndOpen(wb, result, target);
}

void removeHandwriting(RunContext& wb)
{
    const QString path = QString::fromLatin1(platform::kRemoveHandwriting.path);
    platform::checkSettings(wb, CredentialSet::Handwriting);
    const QByteArray picture = platform::preparedPicture(wb, path, wb.picture.readAll());
    const SaveTarget target = chosenTarget(wb);
    platform::Session session(wb, CredentialSet::Handwriting);
    const QByteArray result =
        session.postPicture(path, picture, {}, QStringLiteral("image_processed"));
    saveAndOpen(wb, result, target);
    wb.tell(QStringLiteral("注意"), QStringLiteral("去除手写完成"));
}

} // namespace qm::cloud
