// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/stitch.h"

#include "codec/jpeg_bands.h"
#include "codec/jpeg_stream.h"
#include "codec/picture_file.h"
#include "tools/folder_listing.h"
#include "tools/parallel.h"
#include "tools/picture_io.h"
#include "tools/refusal.h"
#include "workbench/save_and_open.h"

#include <QDir>
#include <QFileDevice>
#include <QScopeGuard>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace qm::tools {

QStringList jpgNamesIn(const QString& folder)
{
    QStringList names = sortedFileNames(folder);
    names.removeIf([](const QString& name) { return !name.endsWith(QLatin1String(".jpg")); });
    return names;
}

namespace {

// ---- The rows of the canvas still open -------------------------------------------------------

// The band of rows the next picture starts at, and below it whatever taller earlier pictures
// spilled beyond their own band, which later pictures may cover only in part. Never the whole
// canvas: the rows above the band are encoded already. Only held while some picture differs in
// size from the first; a picture of exactly the band's size over no spill is encoded straight
// from its own rows.
class OpenRows
{
public:
    OpenRows(int width, int band, codec::Layout layout)
        : pixelBytes_(size_t(codec::bytesPerPixel(layout))), rowBytes_(size_t(width) * pixelBytes_),
          width_(width), band_(band)
    {
    }

    bool holdsSpill() const { return held_ > 0; }

    // Lays the picture over the band's first rows; rowsLeft is where the canvas ends.
    void paste(const codec::Picture& picture, qint64 rowsLeft)
    {
        const int height = int(std::min<qint64>(picture.height(), rowsLeft));
        const size_t covered = std::min(size_t(picture.width()), size_t(width_)) * pixelBytes_;
        const size_t needed = size_t(std::max(height, band_)) * rowBytes_;
        if (needed > bytes_.size()) {
            bytes_.resize(needed);
        }
        // Each open row is written once: from the picture, kept from an earlier spill, or black.
        for (int y = 0; y < height; ++y) {
            uchar* to = row(y);
            std::memcpy(to, picture.row(y), covered);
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
    const std::vector<const std::uint8_t*>& band()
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
    uchar* row(int y) { return bytes_.data() + size_t(y) * rowBytes_; }

    size_t pixelBytes_;
    size_t rowBytes_;
    int width_;
    int band_;
    int held_ = 0; // rows from the top with content: the pasted band and any spill below it
    std::vector<uchar> bytes_;
    std::vector<const std::uint8_t*> rows_;
};

// ---- The stitch ---------------------------------------------------------------------------------

struct Layout
{
    int width = 0;
    int cell = 0; // the first picture's height: each picture's band
    int height = 0;
    codec::Layout layout = codec::Layout::Rgb;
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
    return {int(width), int(cell), int(height),
            first.layout == codec::Layout::Grey ? codec::Layout::Grey : codec::Layout::Rgb};
}

using SparePictures = Spares<codec::Picture>;

codec::Picture decodeForCanvas(const QString& path, codec::Layout layout, SparePictures& spare,
                               SpareBuffers& buffers)
{
    QByteArray bytes = buffers.take();
    readFileInto(path, bytes);
    // Back for the next file however this one ends.
    const auto giveBack = qScopeGuard([&] { buffers.give(std::move(bytes)); });
    try {
        codec::Picture recycled = spare.take();
        codec::Picture picture = codec::decodeUpright(bytes, decodeLimits(), &recycled);
        if (!recycled.isNull()) {
            spare.give(std::move(recycled));
        }
        if (picture.layout() != layout) {
            picture = codec::converted(picture, layout);
        }
        return picture;
    } catch (const codec::CodecError& error) {
        throw Failure(QStringLiteral("无法读取图片 %1：%2")
                          .arg(QDir::toNativeSeparators(path), error.reason()));
    }
}

void encode(QIODevice& device, const QDir& dir, const QStringList& names, const Layout& layout,
            const std::function<bool(int done, int total)>& progress)
{
    const auto failed = [&](const codec::CodecError& error) {
        const auto* file = qobject_cast<const QFileDevice*>(&device);
        const QString name =
            file ? QDir::toNativeSeparators(file->fileName()) : QStringLiteral("长图");
        return Failure(QStringLiteral("无法写入 %1：%2").arg(name, error.reason()));
    };
    // Bands a whole number of MCU rows tall are encoded apart, each by the thread that decoded
    // its picture, and joined in order; otherwise one encoder takes the rows in order.
    const bool joined = layout.cell % codec::jpegBandUnit(layout.layout) == 0;
    std::optional<codec::JpegRowWriter> jpeg;
    std::optional<codec::JpegBandJoiner> joiner;
    try {
        if (joined) {
            joiner.emplace(device, layout.height);
        } else {
            jpeg.emplace(device, layout.width, layout.height, layout.layout);
        }
    } catch (const codec::CodecError& error) {
        throw failed(error);
    }
    const auto encodeBand = [&](const std::vector<const std::uint8_t*>& band) {
        return codec::encodeJpegBand(band.data(), layout.width, layout.cell, layout.layout,
                                     codec::kDefaultJpegQuality);
    };
    const auto rowsOf = [&](const codec::Picture& picture) {
        std::vector<const std::uint8_t*> rows(size_t(layout.cell));
        for (int y = 0; y < layout.cell; ++y) {
            rows[size_t(y)] = picture.row(y);
        }
        return rows;
    };
    OpenRows open(layout.width, layout.cell, layout.layout);
    SparePictures spare;
    SpareBuffers buffers;

    // Pictures decode on every core, but are pasted and written strictly in listing order: band j
    // is final once picture j lies on it, since earlier pictures were pasted before it and later
    // ones start below it. A picture of exactly the band's size is encoded before its turn, on
    // its own thread; it is used as it is unless an earlier taller picture spilled onto its band.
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
            codec::Picture picture;
            QByteArray encoded;
            bool exact = false; // of exactly the band's size
            try {
                picture = decodeForCanvas(dir.filePath(names[j]), layout.layout, spare, buffers);
                exact = picture.width() == layout.width && picture.height() == layout.cell;
                if (joined && exact) {
                    encoded = encodeBand(rowsOf(picture));
                }
            } catch (const codec::CodecError& error) {
                abandon();
                throw failed(error);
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
            // Only the thread whose turn it is touches the open rows and the output.
            try {
                const qint64 rowsLeft = qint64(layout.height) - qint64(j) * layout.cell;
                if (exact && !open.holdsSpill()) {
                    if (joined) {
                        joiner->append(std::move(encoded));
                    } else {
                        jpeg->write(rowsOf(picture).data(), layout.cell);
                    }
                } else {
                    open.paste(picture, rowsLeft);
                    if (joined) {
                        joiner->append(encodeBand(open.band()));
                    } else {
                        jpeg->write(open.band().data(), layout.cell);
                    }
                    open.advance();
                }
                spare.give(std::move(picture));
            } catch (const codec::CodecError& error) {
                abandon();
                throw failed(error);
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
    try {
        if (joined) {
            joiner->finish();
        } else {
            jpeg->finish();
        }
    } catch (const codec::CodecError& error) {
        throw failed(error);
    }
}

} // namespace

void stitchTo(QIODevice& device, const QString& folder, const QStringList& names,
              const std::function<bool(int done, int total)>& progress)
{
    const QDir dir(folder);
    encode(device, dir, names, plan(dir, names), progress);
}

WrittenResult stitchFiles(const QString& folder, const QStringList& names,
                          const std::function<bool(int done, int total)>& progress)
{
    const QDir dir(folder);
    const Layout layout = plan(dir, names);
    ResultFile file(dir.filePath(kLongPictureName));
    encode(file.device(), dir, names, layout, progress);
    file.commit();
    return file.result();
}

WrittenResult stitchFolder(const QString& folder,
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
        return wb.cancelled(DialogKind::StitchFolder);
    }
    WrittenResult written;
    try {
        const QStringList names = jpgNamesIn(folder);
        ProgressScope scope(wb.desktop, QStringLiteral("多JPG图纵向拼接"), int(names.size()));
        written = stitchFiles(folder, names, [&](int done, int all) {
            return scope.step(done, QStringLiteral("%1 / %2").arg(done).arg(all));
        });
    } catch (const Refusal& refusal) {
        wb.desktop.message(title, refusal.reason());
        return;
    }
    openResult(wb, written);
}

} // namespace qm::tools
