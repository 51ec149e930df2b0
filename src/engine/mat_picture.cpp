#include "engine/mat_picture.h"

#include "workbench/failure.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

namespace qm::engine {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

cv::Mat readPicture(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        throw Failure(QStringLiteral("找不到图片文件 %1").arg(shown(path)));
    }
    // One small door to the picture reader, so the project's own decoder can take its place.
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid()) {
        throw Failure(
            QStringLiteral("%1 不是能读取的图片：%2").arg(shown(path), reader.errorString()));
    }
    if (qint64(size.width()) * size.height() > kMaxPixels) {
        throw Failure(QStringLiteral("%1 有 %2 × %3 像素，超过本地处理 5000 万像素的上限")
                          .arg(shown(path))
                          .arg(size.width())
                          .arg(size.height()));
    }
    QImage image;
    if (!reader.read(&image)) {
        throw Failure(
            QStringLiteral("%1 不是能读取的图片：%2").arg(shown(path), reader.errorString()));
    }
    return toMat(image);
}

cv::Mat toMat(const QImage& image)
{
    // Alpha is dropped, keeping the colour stored under it, as the other local tools do.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) {
        throw Failure(QStringLiteral("内存不足，无法转换图片"));
    }
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                       size_t(rgb.bytesPerLine()));
    return view.clone();
}

QImage toImage(const cv::Mat& picture)
{
    const bool grey = picture.channels() == 1;
    QImage image(picture.cols, picture.rows,
                 grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (image.isNull()) {
        throw Failure(QStringLiteral("内存不足，无法保存结果"));
    }
    cv::Mat view(image.height(), image.width(), grey ? CV_8UC1 : CV_8UC3, image.bits(),
                 size_t(image.bytesPerLine()));
    picture.copyTo(view);
    return image;
}

QByteArray encodePng(const cv::Mat& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // zlib's fastest levels: on a large photograph the default costs seconds for a few percent.
    writer.setQuality(80);
    if (!writer.write(toImage(picture))) {
        throw Failure(QStringLiteral("无法生成 PNG：%1").arg(writer.errorString()));
    }
    return bytes;
}

} // namespace qm::engine
