#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace qm::tools {

// Decoding refuses pictures whose pixels would take more than this, so a header that claims an
// absurd size gives an error instead of exhausting memory.
inline constexpr int kDecodeLimitMegabytes = 1024;

// The size and in-memory format a file will decode to, read from its header only.
struct PictureHeader
{
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
};
PictureHeader readHeader(const QString& path);

// The whole picture; Failure naming the file and the reason when it cannot be decoded.
QImage readPicture(const QString& path);

// The picture without its alpha band or palette: every pixel keeps the colour stored in it, also
// under transparent pixels (nothing is blended over a background).
QImage withoutAlpha(const QImage& image);

// Writes through QSaveFile in the format the extension names ("jpg", "png"), with the encoder's
// default settings; a failed write leaves the earlier file, or none. Failure on error.
void writePicture(const QImage& image, const QString& path);

} // namespace qm::tools
