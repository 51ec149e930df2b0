#include "tools/stitch.h"

#include "tools/folder_listing.h"
#include "tools/parallel.h"
#include "tools/picture_io.h"
#include "tools/refusal.h"
#include "workbench/save_and_open.h"

#include <QDir>
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace qm::tools {

QStringList jpgNamesIn(const QString& folder)
{
    QStringList names = sortedFileNames(folder);
    names.removeIf([](const QString& name) { return !name.endsWith(QLatin1String(".jpg")); });
    return names;
}

namespace {

// Grey first pictures give a grey canvas, as the first picture's colour form decides; anything
// else is stitched in RGB, three bytes a pixel, the least a JPEG needs.
QImage::Format canvasFormatFor(QImage::Format first)
{
    return first == QImage::Format_Grayscale8 ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
}

// Zeroed memory straight from the system: the pages stay untouched until a picture lands on them,
// which saves a pass over the whole canvas where the pictures cover it anyway.
QImage blackCanvas(qint64 width, qint64 height, QImage::Format format)
{
    const qint64 bytesPerLine = (width * (format == QImage::Format_RGB888 ? 3 : 1) + 3) / 4 * 4;
    void* pixels = std::calloc(size_t(bytesPerLine * height), 1);
    if (!pixels) {
        throw Failure(
            QStringLiteral("内存不足，无法建立 %1 × %2 像素的长图").arg(width).arg(height));
    }
    return QImage(
        static_cast<uchar*>(pixels), int(width), int(height), qsizetype(bytesPerLine), format,
        [](void* p) { std::free(p); }, pixels);
}

void paste(QImage& canvas, const QImage& picture, int top)
{
    const int height = std::min(picture.height(), canvas.height() - top);
    const int width = std::min(picture.width(), canvas.width());
    // JPEG decodes to 32-bit pixels; copying them straight into the 24-bit canvas spares a
    // converted copy of every picture.
    if (canvas.format() == QImage::Format_RGB888 && picture.format() == QImage::Format_RGB32) {
        for (int y = 0; y < height; ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            uchar* to = canvas.scanLine(top + y);
            for (int x = 0; x < width; ++x) {
                *to++ = uchar(qRed(from[x]));
                *to++ = uchar(qGreen(from[x]));
                *to++ = uchar(qBlue(from[x]));
            }
        }
        return;
    }
    const QImage rows =
        picture.format() == canvas.format() ? picture : picture.convertToFormat(canvas.format());
    const size_t bytes = size_t(width) * size_t(canvas.depth() / 8);
    for (int y = 0; y < height; ++y) {
        std::memcpy(canvas.scanLine(top + y), rows.constScanLine(y), bytes);
    }
}

} // namespace

QString stitchFiles(const QString& folder, const QStringList& names,
                    const std::function<bool(int done, int total)>& progress)
{
    if (names.isEmpty()) {
        throw Refusal(QStringLiteral("这个文件夹里没有 .jpg 图片，没有可拼接的内容。"));
    }
    const QDir dir(folder);
    const PictureHeader first = readHeader(dir.filePath(names.first()));
    const qint64 width = first.size.width();
    const qint64 cell = first.size.height();
    const qint64 height = cell * names.size();
    if (height > kJpegMaxSide || width > kJpegMaxSide) {
        throw Refusal(QStringLiteral("拼接后的长图将有 %1 × %2 像素，超过 JPEG 每边 %3 像素的上限，"
                                     "请分几次拼接。")
                          .arg(width)
                          .arg(height)
                          .arg(kJpegMaxSide));
    }
    QImage canvas = blackCanvas(width, height, canvasFormatFor(first.format));

    // Pictures decode on every core, but are pasted strictly in listing order, since a taller
    // picture may reach into the next one's place and must end up under it.
    std::mutex mutex;
    std::condition_variable pasted;
    int nextToPaste = 0;
    bool abandoned = false;
    bool stopped = false;
    runInParallel(
        int(names.size()),
        [&](int j) {
            QImage picture;
            try {
                picture = readPicture(dir.filePath(names[j]));
            } catch (...) {
                std::lock_guard lock(mutex);
                abandoned = true;
                pasted.notify_all();
                throw;
            }
            std::unique_lock lock(mutex);
            pasted.wait(lock, [&] { return nextToPaste == j || abandoned; });
            if (abandoned) {
                return;
            }
            paste(canvas, picture, int(j * cell));
            ++nextToPaste;
            pasted.notify_all();
        },
        [&](int done) {
            stopped = !progress(done, int(names.size()));
            return !stopped;
        });
    if (stopped && nextToPaste < names.size()) {
        throw Failure(QStringLiteral("拼接已停止，没有写入任何文件"));
    }
    const QString path = dir.filePath(kLongPictureName);
    writePicture(canvas, path);
    return path;
}

QString stitchFolder(const QString& folder,
                     const std::function<bool(int done, int total)>& progress)
{
    return stitchFiles(folder, jpgNamesIn(folder), progress);
}

void pinjiezx(Workbench& wb)
{
    const QString title = QStringLiteral("提示");
    wb.desktop.message(title, QStringLiteral("选择一个文件夹，里边放你需要纵向合并的jpg "
                                             "图片，稍后会输出纵向拼接长图，它会包含那些图."));
    const QString folder = wb.desktop.chooseFolder();
    if (folder.isEmpty()) {
        return;
    }
    QString path;
    try {
        const QStringList names = jpgNamesIn(folder);
        ProgressScope scope(wb.desktop, QStringLiteral("多JPG图纵向拼接"), int(names.size()));
        path = stitchFiles(folder, names, [&](int done, int all) {
            return scope.step(done, QStringLiteral("%1 / %2").arg(done).arg(all));
        });
    } catch (const Refusal& refusal) {
        wb.desktop.message(title, refusal.reason());
        return;
    }
    openResult(wb, path);
}

} // namespace qm::tools
