// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/stitch.h"

#include "codec/jpeg_bands.h"
#include "codec/jpeg_stream.h"
#include "codec/picture_file.h"
#include "tools/folder_listing.h"
#include "tools/open_rows.h"
#include "tools/picture_io.h"
#include "tools/refusal.h"
#include "tools/stitch_band.h"
#include "workbench/failure_words.h"
#include "workbench/jobs.h"
#include "workbench/save_and_open.h"

#include <QDir>
#include <QFileDevice>
#include <QScopeGuard>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <map>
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

Failure unreadablePicture(const QString& path, const codec::CodecError& error)
{
    return Failure::picture(shownPath(path), error);
}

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
        throw unreadablePicture(path, error);
    }
}

void encode(QIODevice& device, const QDir& dir, const QStringList& names, const Layout& layout,
            const std::function<bool(int done, int total)>& progress)
{
    const auto failed = [&](const codec::CodecError& error) {
        const auto* file = qobject_cast<const QFileDevice*>(&device);
        const QString name =
            file ? QDir::toNativeSeparators(file->fileName()) : QStringLiteral("长图");
        return Failure(QStringLiteral("无法写入 %1：%2").arg(name, pictureCause(error)));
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
    const BandShape shape{layout.width, layout.cell, layout.layout};
    const auto rowsLeft = [&](int j) { return qint64(layout.height) - qint64(j) * layout.cell; };

    // Pictures decode on every core, but are pasted and written strictly in listing order: band j
    // is final once picture j lies on it, since earlier pictures were pasted before it and later
    // ones start below it. A picture of exactly the band's size is encoded before its turn, on
    // its own thread, a JPEG straight from its file a few rows at a time; it is used as it is
    // unless an earlier taller picture spilled onto its band. Only the thread whose turn it is
    // touches the open rows and the output, or one holding the lock when the band it writes was
    // left ready by the heavy lane.
    std::mutex mutex;
    std::condition_variable turn;
    int next = 0;
    bool abandoned = false;
    std::exception_ptr laneError;
    std::map<int, QByteArray> ready; // bands the heavy lane encoded, waiting for their turn
    const auto abandon = [&] {
        std::lock_guard lock(mutex);
        abandoned = true;
        turn.notify_all();
    };
    // Band j, encoded, at its turn.
    const auto writeExact = [&](int j, QByteArray&& encoded) {
        if (!open.holdsSpill()) {
            joiner->append(std::move(encoded));
            return;
        }
        // An earlier taller picture spilled onto this band: the pixels are needed.
        codec::Picture picture =
            decodeForCanvas(dir.filePath(names[j]), layout.layout, spare, buffers);
        open.paste(picture, rowsLeft(j));
        joiner->append(encodeBand(open.band()));
        open.advance();
        spare.give(std::move(picture));
    };
    // With the lock held: the bands the lane left ready from the next one on.
    const auto flushReady = [&] {
        for (auto it = ready.find(next); it != ready.end(); it = ready.find(next)) {
            QByteArray band = std::move(it->second);
            ready.erase(it);
            writeExact(next, std::move(band));
            ++next;
        }
        turn.notify_all();
    };
    const auto laneJob = [&](int j, QByteArray bytes) {
        const QString path = dir.filePath(names[j]);
        const auto fail = [&](std::exception_ptr error) {
            std::lock_guard lock(mutex);
            if (!laneError) {
                laneError = error;
            }
            abandoned = true;
            turn.notify_all();
        };
        try {
            {
                std::lock_guard lock(mutex);
                if (abandoned) {
                    buffers.give(std::move(bytes));
                    return;
                }
            }
            QByteArray band;
            try {
                band = streamedBand(bytes, shape);
            } catch (const codec::CodecError& error) {
                buffers.give(std::move(bytes));
                throw unreadablePicture(path, error);
            }
            buffers.give(std::move(bytes));
            std::lock_guard lock(mutex);
            if (!abandoned) {
                ready.emplace(j, std::move(band));
                flushReady();
            }
        } catch (const codec::CodecError& error) {
            fail(std::make_exception_ptr(failed(error)));
        } catch (...) {
            fail(std::current_exception());
        }
    };

    HeavyDecoderLane lane; // after everything its jobs use, so that it ends before them

    runInParallel(
        int(names.size()),
        [&](int j) {
            codec::Picture picture;
            QByteArray encoded;
            bool exact = false;    // of exactly the band's size
            bool fromFile = false; // encoded straight from the file, never decoded whole
            const QString path = dir.filePath(names[j]);
            try {
                if (joined) {
                    QByteArray bytes = buffers.take();
                    readFileInto(path, bytes);
                    std::optional<qint64> needs;
                    try {
                        needs = streamableBytes(bytes, shape);
                        if (needs && *needs > kHeavyDecoderBytes) {
                            lane.submit([&laneJob, j, bytes = std::move(bytes)]() mutable {
                                laneJob(j, std::move(bytes));
                            });
                            return;
                        }
                        if (needs) {
                            encoded = streamedBand(bytes, shape);
                            exact = fromFile = true;
                        }
                    } catch (const codec::CodecError& error) {
                        buffers.give(std::move(bytes));
                        throw unreadablePicture(path, error);
                    }
                    buffers.give(std::move(bytes));
                }
                if (!fromFile) {
                    picture = decodeForCanvas(path, layout.layout, spare, buffers);
                    exact = picture.width() == layout.width && picture.height() == layout.cell;
                    if (joined && exact) {
                        encoded = encodeBand(rowsOf(picture));
                    }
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
            try {
                if (exact && joined && (fromFile || !open.holdsSpill())) {
                    writeExact(j, std::move(encoded));
                } else if (exact && !open.holdsSpill()) {
                    jpeg->write(rowsOf(picture).data(), layout.cell);
                } else {
                    open.paste(picture, rowsLeft(j));
                    if (joined) {
                        joiner->append(encodeBand(open.band()));
                    } else {
                        jpeg->write(open.band().data(), layout.cell);
                    }
                    open.advance();
                }
                if (!picture.isNull()) {
                    spare.give(std::move(picture));
                }
                std::lock_guard lock(mutex);
                ++next;
                flushReady();
            } catch (const codec::CodecError& error) {
                abandon();
                throw failed(error);
            } catch (...) {
                abandon();
                throw;
            }
        },
        [&](int done) { return progress(done, int(names.size())); });
    lane.drain();
    if (laneError) {
        std::rethrow_exception(laneError);
    }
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
