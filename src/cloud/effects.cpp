// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/effects.h"

#include "cloud/platform.h"
#include "workbench/failure.h"
#include "workbench/file_io.h"
#include "workbench/save_and_open.h"

namespace qm::cloud {

namespace {

const QString kStyleTrans = QStringLiteral("/rest/2.0/image-process/v1/style_trans");

Effect styleTransfer(const char* handler, const char* option, const QString& nameFormat)
{
    return {QString::fromLatin1(handler),
            kStyleTrans,
            {{"option", option}},
            QStringLiteral("image"),
            nameFormat};
}

Effect plain(const char* handler, const char* endpoint, const QString& nameFormat,
             const char* resultMember = "image")
{
    return {QString::fromLatin1(handler),
            QString::fromLatin1(endpoint),
            {},
            QString::fromLatin1(resultMember),
            nameFormat};
}

} // namespace

const QList<Effect>& effectCatalogue()
{
    // Several names do not repeat their button's label; users find their files by these names,
    // so they stay exactly as they have always been.
    static const QList<Effect> catalogue = {
        plain("HeibaiTXShangse", "/rest/2.0/image-process/v1/colourize",
              QStringLiteral("%s-黑白图上色后.png")),
        styleTransfer("Tx2warm", "warm", QStringLiteral("%s-彩糖油画风后.png")),
        styleTransfer("Tx2wave", "wave", QStringLiteral("%s-神奈川冲浪里油画风.png")),
        styleTransfer("Tx2lavender", "lavender", QStringLiteral("%s-薰衣草油画风.png")),
        styleTransfer("Tx2mononoke", "mononoke", QStringLiteral("%s-奇异油画风.png")),
        styleTransfer("Tx2scream", "scream", QStringLiteral("%s-呐喊油画风.png")),
        styleTransfer("Tx2gothic", "gothic", QStringLiteral("%s-哥特油画风.png")),
        styleTransfer("Tx2pencil_heibai", "pencil", QStringLiteral("%s-黑白铅笔风后.png")),
        styleTransfer("Tx2cartoon", "cartoon", QStringLiteral("%s-变卡通画风后.png")),
        plain("Tx2RXdmh", "/rest/2.0/image-process/v1/selfie_anime",
              QStringLiteral("%s-人像动漫化.png")),
        plain("quwu", "/rest/2.0/image-process/v1/dehaze", QStringLiteral("%s-图像去雾.png")),
        plain("qudiwen", "/rest/2.0/image-process/v1/doc_repair", QStringLiteral("%s-去除底纹.png"),
              "result"),
        plain("Wusunfangda", "/rest/2.0/image-process/v1/image_quality_enhance",
              QStringLiteral("%s-无损放大.png")),
        plain("LashenXiufu", "/rest/2.0/image-process/v1/stretch_restore",
              QStringLiteral("%s-拉伸图恢复.png")),
        plain("QinxiduZQ", "/rest/2.0/image-process/v1/image_definition_enhance",
              QStringLiteral("%s-清晰度增强.png")),
        plain("SecaiZQ", "/rest/2.0/image-process/v1/color_enhance",
              QStringLiteral("%s-色彩增强.png")),
    };
    return catalogue;
}

const Effect& effectNamed(const QString& handler)
{
    for (const Effect& effect : effectCatalogue()) {
        if (effect.handler == handler) {
            return effect;
        }
    }
    throw Failure(QStringLiteral("没有这个效果：%1").arg(handler));
}

void runEffect(Workbench& wb, const Effect& effect)
{
    // Everything that can be checked here is, before a token is spent or a byte is uploaded.
    platform::checkSettings(wb, effect.credentials);
    const QByteArray picture = platform::preparedPicture(wb, effect.endpoint, wb.picture.readAll());
    platform::Session session(wb, effect.credentials);
    const QByteArray result =
        session.postPicture(effect.endpoint, picture, effect.extraFields, effect.resultMember);
    saveAndOpen(wb, result, effect.nameFormat);
}

void HeibaiTXShangse(Workbench& wb)
{
    runEffect(wb, effectNamed(QStringLiteral("HeibaiTXShangse")));
}

void quzao(Workbench& wb)
{
    const QString path = QStringLiteral("/rest/2.0/image-process/v1/denoise");
    platform::checkSettings(wb, CredentialSet::Effects);
    const QByteArray picture = platform::preparedPicture(wb, path, wb.picture.readAll());
    platform::Session session(wb, CredentialSet::Effects);
    // Read only now, and sent as typed: the service is the judge of the coefficient.
    const QByteArray option = wb.entries.text(Entry::Denoise).toUtf8();
    const QByteArray result =
        session.postPicture(path, picture, {{"option", option}}, QStringLiteral("result"));
    saveAndOpen(wb, result, QStringLiteral("%s-图像去噪.png"));
}

void zdy_style(Workbench& wb)
{
    const QString path = QStringLiteral("/rest/2.0/image-process/v1/customize_stylization");
    wb.desktop.message(QStringLiteral("注意"),
                       QStringLiteral("先点击选择图片的按钮,选择第一个图，然后点击 自定义风格 "
                                      "选择第二个图片，输出混合图层画面。."));
    platform::checkSettings(wb, CredentialSet::Effects);
    const QByteArray content = platform::preparedPicture(wb, path, wb.picture.readAll());
    const QString stylePath = wb.desktop.openFile(DialogKind::StylePicture);
    if (stylePath.isEmpty()) {
        return wb.cancelled(DialogKind::StylePicture); // nothing was sent
    }
    const QByteArray style = platform::preparedPicture(wb, path, readWholeFile(stylePath));
    platform::Session session(wb, CredentialSet::Effects);
    const QByteArray result =
        session.postPicture(path, content, {{"style", style.toBase64()}}, QStringLiteral("image"));
    saveAndOpen(wb, result, QStringLiteral("%s-自定义风后.png"));
}

void quchushouxie(Workbench& wb)
{
    const QString path = QString::fromLatin1(platform::kRemoveHandwritingPath);
    platform::checkSettings(wb, CredentialSet::Handwriting);
    const QByteArray picture = platform::preparedPicture(wb, path, wb.picture.readAll());
    platform::Session session(wb, CredentialSet::Handwriting);
    const QByteArray result =
        session.postPicture(path, picture, {}, QStringLiteral("image_processed"));
    saveAndOpen(wb, result, QStringLiteral("%s-去除手写.png"));
    wb.desktop.message(QStringLiteral("注意"), QStringLiteral("去除手写完成"));
}

} // namespace qm::cloud
