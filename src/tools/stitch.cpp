#include "tools/stitch.h"

#include "tools/folder_listing.h"
#include "tools/parallel.h"
#include "tools/picture_io.h"
#include "tools/refusal.h"
#include "workbench/save_and_open.h"

#include <QDir>
#include <QFileDevice>
#include <QSaveFile>
#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace qm::tools {

QStringList jpgNamesIn(const QString& folder)
{
    QStringList names = sortedFileNames(folder);
    names.removeIf([](const QString& name) { return !name.endsWith(QLatin1String(".jpg")); });
    return names;
}

namespace {

// ---- The JPEG encoder, fed row by row and writing to a QIODevice as it goes ----------------
//
// libjpeg reports errors by calling error_exit, which must not return. It longjmps back to the
// guarded functions below; only libjpeg's own frames and the trivial callbacks here lie between,
// so no destructor is skipped. Each guarded function holds setjmp itself and returns false.

struct JpegSink
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    jpeg_destination_mgr destination{};
    std::jmp_buf jump{};
    QIODevice* device = nullptr;
    bool created = false;
    bool deviceFailed = false;
    char message[JMSG_LENGTH_MAX]{};
    // Bytes go to the device in pieces of this size, never the whole file at once.
    JOCTET buffer[64 * 1024];

    ~JpegSink()
    {
        if (created) {
            jpeg_destroy_compress(&info);
        }
    }
};

JpegSink& sinkOf(j_common_ptr info)
{
    return *static_cast<JpegSink*>(info->client_data);
}

[[noreturn]] void failJpeg(j_common_ptr info)
{
    JpegSink& sink = sinkOf(info);
    info->err->format_message(info, sink.message);
    std::longjmp(sink.jump, 1);
}

void keepWarningsQuiet(j_common_ptr) {}

bool flushBytes(JpegSink& sink, size_t count)
{
    try {
        return sink.device->write(reinterpret_cast<const char*>(sink.buffer), qint64(count)) ==
               qint64(count);
    } catch (...) {
        return false;
    }
}

void startDestination(j_compress_ptr info)
{
    JpegSink& sink = sinkOf(reinterpret_cast<j_common_ptr>(info));
    info->dest->next_output_byte = sink.buffer;
    info->dest->free_in_buffer = sizeof sink.buffer;
}

boolean emptyDestination(j_compress_ptr info)
{
    JpegSink& sink = sinkOf(reinterpret_cast<j_common_ptr>(info));
    if (!flushBytes(sink, sizeof sink.buffer)) {
        sink.deviceFailed = true;
        ERREXIT(info, JERR_FILE_WRITE);
    }
    info->dest->next_output_byte = sink.buffer;
    info->dest->free_in_buffer = sizeof sink.buffer;
    return TRUE;
}

void termDestination(j_compress_ptr info)
{
    JpegSink& sink = sinkOf(reinterpret_cast<j_common_ptr>(info));
    if (!flushBytes(sink, sizeof sink.buffer - info->dest->free_in_buffer)) {
        sink.deviceFailed = true;
        ERREXIT(info, JERR_FILE_WRITE);
    }
}

// The colour order of QImage::Format_RGB32 in memory, which libjpeg-turbo reads directly.
#ifdef JCS_EXTENSIONS
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE kRgb32Space = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE kRgb32Space = JCS_EXT_XRGB;
#endif
constexpr int kRgb32Components = 4;
#else
constexpr J_COLOR_SPACE kRgb32Space = JCS_RGB;
constexpr int kRgb32Components = 3;
#endif

bool startJpeg(JpegSink& sink, JDIMENSION width, JDIMENSION height, bool grey)
{
    if (setjmp(sink.jump) != 0) {
        return false;
    }
    jpeg_create_compress(&sink.info);
    sink.created = true;
    sink.info.dest = &sink.destination;
    sink.info.image_width = width;
    sink.info.image_height = height;
    sink.info.input_components = grey ? 1 : kRgb32Components;
    sink.info.in_color_space = grey ? JCS_GRAYSCALE : kRgb32Space;
    // The defaults are those of the usual image libraries: quality 75, 4:2:0 chroma.
    jpeg_set_defaults(&sink.info);
    jpeg_set_quality(&sink.info, 75, TRUE);
    jpeg_start_compress(&sink.info, TRUE);
    return true;
}

bool writeJpegRows(JpegSink& sink, JSAMPARRAY rows, JDIMENSION count)
{
    if (setjmp(sink.jump) != 0) {
        return false;
    }
    for (JDIMENSION done = 0; done < count;) {
        done += jpeg_write_scanlines(&sink.info, rows + done, count - done);
    }
    return true;
}

bool finishJpeg(JpegSink& sink)
{
    if (setjmp(sink.jump) != 0) {
        return false;
    }
    jpeg_finish_compress(&sink.info);
    return true;
}

class JpegStream
{
public:
    JpegStream(QIODevice& device, int width, int height, bool grey)
        : sink_(std::make_unique<JpegSink>()), width_(width)
    {
        sink_->device = &device;
        sink_->info.err = jpeg_std_error(&sink_->error);
        sink_->error.error_exit = failJpeg;
        sink_->error.output_message = keepWarningsQuiet;
        sink_->info.client_data = sink_.get();
        sink_->destination.init_destination = startDestination;
        sink_->destination.empty_output_buffer = emptyDestination;
        sink_->destination.term_destination = termDestination;
        check(startJpeg(*sink_, JDIMENSION(width), JDIMENSION(height), grey));
#ifndef JCS_EXTENSIONS
        if (!grey) {
            rgb_.resize(size_t(width) * 3);
        }
#endif
    }

    void write(std::vector<JSAMPROW>& rows)
    {
#ifndef JCS_EXTENSIONS
        if (!rgb_.empty()) {
            for (JSAMPROW row : rows) {
                const auto* from = reinterpret_cast<const QRgb*>(row);
                JSAMPLE* to = rgb_.data();
                for (int x = 0; x < width_; ++x) {
                    *to++ = JSAMPLE(qRed(from[x]));
                    *to++ = JSAMPLE(qGreen(from[x]));
                    *to++ = JSAMPLE(qBlue(from[x]));
                }
                JSAMPROW one = rgb_.data();
                check(writeJpegRows(*sink_, &one, 1));
            }
            return;
        }
#endif
        check(writeJpegRows(*sink_, rows.data(), JDIMENSION(rows.size())));
    }

    void finish()
    {
        check(finishJpeg(*sink_));
    }

private:
    void check(bool ok)
    {
        if (ok) {
            return;
        }
        const auto* file = qobject_cast<const QFileDevice*>(sink_->device);
        const QString name =
            file ? QDir::toNativeSeparators(file->fileName()) : QStringLiteral("长图");
        const QString why = sink_->deviceFailed ? sink_->device->errorString()
                                                : QString::fromLocal8Bit(sink_->message);
        throw Failure(QStringLiteral("无法写入 %1：%2").arg(name, why));
    }

    std::unique_ptr<JpegSink> sink_;
    [[maybe_unused]] int width_;
#ifndef JCS_EXTENSIONS
    std::vector<JSAMPLE> rgb_;
#endif
};

// ---- The rows of the canvas still open -------------------------------------------------------

// The band of rows the next picture starts at, and below it whatever taller earlier pictures
// spilled beyond their own band, which later pictures may cover only in part. Never the whole
// canvas: the rows above the band are encoded already.
class OpenRows
{
public:
    OpenRows(int width, int band, QImage::Format format)
        : format_(format), rowBytes_(size_t(width) * (format == QImage::Format_Grayscale8 ? 1 : 4)),
          band_(band), bytes_(rowBytes_ * size_t(band))
    {
    }

    QImage::Format format() const { return format_; }

    // Lays the picture over the band's first rows; rowsLeft is where the canvas ends.
    void paste(const QImage& picture, qint64 rowsLeft)
    {
        const int height = int(std::min<qint64>(picture.height(), rowsLeft));
        const size_t covered = std::min(size_t(picture.width()) * bytesPerPixel(), rowBytes_);
        if (size_t(height) * rowBytes_ > bytes_.size()) {
            bytes_.resize(size_t(height) * rowBytes_);
        }
        // Each open row is written once: from the picture, kept from an earlier spill, or black.
        for (int y = 0; y < height; ++y) {
            uchar* to = row(y);
            std::memcpy(to, picture.constScanLine(y), covered);
            if (y >= held_) {
                std::memset(to + covered, 0, rowBytes_ - covered);
            }
        }
        for (int y = std::max(height, held_); y < band_; ++y) {
            std::memset(row(y), 0, rowBytes_);
        }
        held_ = std::max({held_, height, band_});
    }

    // The band's rows, for the encoder.
    std::vector<JSAMPROW>& band()
    {
        rows_.resize(size_t(band_));
        for (int y = 0; y < band_; ++y) {
            rows_[size_t(y)] = row(y);
        }
        return rows_;
    }

    // Drops the encoded band; what spilled below it becomes the top of the next one.
    void advance()
    {
        const int spill = held_ - band_;
        if (spill > 0) {
            std::memmove(row(0), row(band_), size_t(spill) * rowBytes_);
        }
        held_ = std::max(spill, 0);
    }

private:
    size_t bytesPerPixel() const { return format_ == QImage::Format_Grayscale8 ? 1 : 4; }
    uchar* row(int y) { return bytes_.data() + size_t(y) * rowBytes_; }

    QImage::Format format_;
    size_t rowBytes_;
    int band_;
    int held_ = 0; // rows from the top with content: the pasted band and any spill below it
    std::vector<uchar> bytes_;
    std::vector<JSAMPROW> rows_;
};

// ---- The stitch ---------------------------------------------------------------------------------

struct Layout
{
    int width = 0;
    int cell = 0; // the first picture's height: each picture's band
    int height = 0;
    bool grey = false;
};

Layout plan(const QDir& dir, const QStringList& names)
{
    if (names.isEmpty()) {
        throw Refusal(QStringLiteral("这个文件夹里没有 .jpg 图片，没有可拼接的内容。"));
    }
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
    // Grey first pictures give a grey canvas, as the first picture's colour form decides;
    // anything else is stitched in colour.
    return {int(width), int(cell), int(height), first.format == QImage::Format_Grayscale8};
}

void encode(QIODevice& device, const QDir& dir, const QStringList& names, const Layout& layout,
            const std::function<bool(int done, int total)>& progress)
{
    JpegStream jpeg(device, layout.width, layout.height, layout.grey);
    OpenRows open(layout.width, layout.cell,
                  layout.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);

    // Pictures decode on every core, but are pasted and encoded strictly in listing order: band j
    // is final once picture j lies on it, since earlier pictures were pasted before it and later
    // ones start below it.
    std::mutex mutex;
    std::condition_variable turn;
    int next = 0;
    bool abandoned = false;
    const auto abandon = [&] {
        std::lock_guard lock(mutex);
        abandoned = true;
        turn.notify_all();
    };
    runInParallel(
        int(names.size()),
        [&](int j) {
            QImage picture;
            try {
                picture = readPicture(dir.filePath(names[j]));
                if (picture.format() != open.format()) {
                    picture = picture.convertToFormat(open.format());
                    if (picture.isNull()) {
                        throw Failure(QStringLiteral("内存不足，无法转换图片 %1")
                                          .arg(QDir::toNativeSeparators(dir.filePath(names[j]))));
                    }
                }
            } catch (...) {
                abandon();
                throw;
            }
            {
                std::unique_lock lock(mutex);
                turn.wait(lock, [&] { return next == j || abandoned; });
                if (abandoned) {
                    return;
                }
            }
            // Only the thread whose turn it is touches the open rows and the encoder.
            try {
                open.paste(picture, qint64(layout.height) - qint64(j) * layout.cell);
                picture = QImage();
                jpeg.write(open.band());
                open.advance();
            } catch (...) {
                abandon();
                throw;
            }
            std::lock_guard lock(mutex);
            ++next;
            turn.notify_all();
        },
        [&](int done) { return progress(done, int(names.size())); });
    // Only a stop leaves pictures out without an error.
    if (next < names.size()) {
        throw Failure(QStringLiteral("拼接已停止，没有写入任何文件"));
    }
    jpeg.finish();
}

} // namespace

void stitchTo(QIODevice& device, const QString& folder, const QStringList& names,
              const std::function<bool(int done, int total)>& progress)
{
    const QDir dir(folder);
    encode(device, dir, names, plan(dir, names), progress);
}

QString stitchFiles(const QString& folder, const QStringList& names,
                    const std::function<bool(int done, int total)>& progress)
{
    const QDir dir(folder);
    const Layout layout = plan(dir, names);
    const QString path = dir.filePath(kLongPictureName);
    const auto failed = [&](const QString& why) {
        return Failure(QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(path), why));
    };
    // The picture goes to a file beside the old one and replaces it only when whole; any
    // failure on the way leaves the old one as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw failed(file.errorString());
    }
    encode(file, dir, names, layout, progress);
    if (!file.commit()) {
        throw failed(file.errorString());
    }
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
    const QString folder = wb.desktop.chooseFolder(DialogKind::StitchFolder);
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
