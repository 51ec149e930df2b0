// SPDX-License-Identifier: GPL-3.0-or-later
#include "cutout/composite.h"

#include "codec/jpeg_codec.h"
#include "codec/picture_file.h"
#include "codec/png_codec.h"
#include "codec/purpose.h"
#include "cutout/background_fit.h"
#include "cutout/cutout_faults.h"
#include "cutout/picture_reading.h"
#include "failures/expected.h"
#include "failures/failure.h"
#include "failures/failure_words.h"
#include "run/save_and_open.h"

namespace qm::cutout {

namespace {

// A very long and thin background scaled to a large foreground could ask for more pixels than
// any decode is allowed; the same bound holds here.
const qint64 kMaxScaledPixels = codec::limitsFor(codec::Purpose::Foreground).maxBytes / 4;
constexpr QRgb kBlack = 0xff000000u;

int blendBand(int foreground, int background, int alpha)
{
    // Integer rounding to nearest: the exact quotient never ends in .5, as 255 is odd.
    return (foreground * alpha + background * (255 - alpha) + 127) / 255;
}

} // namespace

QImage compositeOver(const QImage& foreground, const QImage& background)
{
    const QImage fg = foreground.convertToFormat(QImage::Format_ARGB32);
    const BackgroundFit fit = fitBackground(fg.size(), background.size());
    if (fit.scaledWidth > 0 && fit.scaledHeight > 0 &&
        double(fit.scaledWidth) * double(fit.scaledHeight) > double(kMaxScaledPixels)) {
        throw backgroundTooLarge(fit.scaledWidth, fit.scaledHeight);
    }
    QImage scaled;
    if (fit.scaledWidth > 0 && fit.scaledHeight > 0) {
        // Converting to RGB drops a background's alpha and keeps its stored colours as they are.
        scaled = background.convertToFormat(QImage::Format_RGB32)
                     .scaled(int(fit.scaledWidth), int(fit.scaledHeight), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }

    QImage result(fg.size(), QImage::Format_RGB32);
    for (int y = 0; y < fg.height(); ++y) {
        const qint64 sourceY = fit.upper + y;
        const bool rowInside = !scaled.isNull() && sourceY >= 0 && sourceY < scaled.height();
        const auto* back =
            rowInside ? reinterpret_cast<const QRgb*>(scaled.constScanLine(int(sourceY))) : nullptr;
        const auto* front = reinterpret_cast<const QRgb*>(fg.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < fg.width(); ++x) {
            const qint64 sourceX = fit.left + x;
            const QRgb b =
                back && sourceX >= 0 && sourceX < scaled.width() ? back[sourceX] : kBlack;
            const QRgb f = front[x];
            const int a = qAlpha(f);
            out[x] = qRgb(blendBand(qRed(f), qRed(b), a), blendBand(qGreen(f), qGreen(b), a),
                          blendBand(qBlue(f), qBlue(b), a));
        }
    }
    return result;
}

QByteArray encodeComposite(const QImage& result, const QString& outPath)
{
    const bool png = outPath.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
    return translated<codec::CodecError>(
        [&] {
            const codec::Picture picture = codec::fromQImage(result);
            return png ? codec::encodePng(picture) : codec::encodeJpeg(picture, 50);
        },
        [&](const codec::CodecError& error) {
            return Failure::encoding(QStringLiteral("混合结果"),
                                     png ? QStringLiteral("PNG") : QStringLiteral("JPEG"), error);
        });
}

void CompositePng(const QString& png1, const QString& png2, const QString& out)
{
    const QString fgWhat = QStringLiteral("前景图片 %1").arg(shownPath(png1));
    const QByteArray fgBytes = readPictureFile(png1);
    switch (foregroundKind(fgBytes)) {
    case ForegroundKind::Unreadable:
        throw Failure::picture(fgWhat, QStringLiteral("不是能识别的图片格式"));
    case ForegroundKind::Opaque:
        throw needsTransparency();
    case ForegroundKind::Transparent:
        break;
    }
    const QImage foreground = decodePicture(fgBytes, fgWhat);
    const QString bgWhat = QStringLiteral("背景图片 %1").arg(shownPath(png2));
    const QImage background = decodePicture(readPictureFile(png2), bgWhat);
    writeFileAtomically(out, encodeComposite(compositeOver(foreground, background), out));
}

} // namespace qm::cutout
