// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/stitch_encode.h"

#include "codec/jpeg_bands.h"
#include "codec/jpeg_stream.h"
#include "codec/picture_file.h"
#include "tools/open_rows.h"
#include "tools/picture_io.h"
#include "tools/stitch_band.h"
#include "workbench/failure.h"
#include "workbench/failure_words.h"
#include "workbench/jobs.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace qm::tools {

namespace {

using SparePictures = Spares<codec::Picture>;

// Bands encoded ahead of their turn wait in memory up to this much; past it a thread keeps its
// band until the turn comes.
constexpr qint64 kMostReadyBytes = qint64(32) << 20;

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

// Which pictures need the heavy lane, from their headers, before anything is decoded: the lane
// can then start on the first of them at once and work through them all while the other threads
// take the rest, rather than the run finding a progressive photo near its end and waiting for it
// alone. Only each file's start is read, where the header lies; a file whose header is not found
// there is left to the run, which reads it whole in its turn and still sends it to the lane if it
// needs it, or reports it.
std::vector<char> heavyPictures(const QDir& dir, const QStringList& names, const BandShape& shape)
{
    constexpr qint64 kHeaderBytes = qint64(256) << 10;
    std::vector<char> heavy(size_t(names.size()), 0);
    for (qsizetype j = 0; j < names.size(); ++j) {
        // Regular files only: opening a named pipe would wait for a writer.
        QFile file(dir.filePath(names[j]));
        if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) {
            continue;
        }
        try {
            const std::optional<qint64> needs = streamableBytes(file.read(kHeaderBytes), shape);
            heavy[size_t(j)] = char(needs && *needs > kHeavyDecoderBytes);
        } catch (const codec::CodecError&) {
        }
    }
    return heavy;
}

} // namespace

void encodeStitch(QIODevice& device, const QDir& dir, const QStringList& names,
                  const StitchLayout& layout,
                  const std::function<bool(int done, int total)>& progress)
{
    const auto failed = [&](const codec::CodecError& error) {
        const auto* file = qobject_cast<const QFileDevice*>(&device);
        return Failure::file(Failure::FileStep::Write,
                             file ? file->fileName() : QStringLiteral("长图"), error);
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
    const int count = int(names.size());

    // The light pictures are handed out first, in listing order, then the heavy ones, whose
    // items only wait for the lane to finish them (so progress counts them as they end).
    const std::vector<char> heavy =
        joined ? heavyPictures(dir, names, shape) : std::vector<char>(size_t(count), 0);
    std::vector<int> order;
    order.reserve(size_t(count));
    for (const bool pass : {false, true}) {
        for (int j = 0; j < count; ++j) {
            if (bool(heavy[size_t(j)]) == pass) {
                order.push_back(j);
            }
        }
    }

    // Pictures decode on every core, but are pasted and written strictly in listing order: band j
    // is final once picture j lies on it, since earlier pictures were pasted before it and later
    // ones start below it. A picture of exactly the band's size is encoded before its turn, on
    // its own thread, a JPEG straight from its file a few rows at a time, and waits in `ready`;
    // it is used as it is unless an earlier taller picture spilled onto its band. Only the thread
    // whose turn it is touches the open rows and the output, or one holding the lock when the
    // band it writes was left ready.
    std::mutex mutex;
    std::condition_variable turn;
    int next = 0;
    bool abandoned = false;
    bool stopped = false; // only touched on the calling thread
    std::exception_ptr laneError;
    std::map<int, QByteArray> ready; // bands encoded ahead of their turn
    qint64 readyBytes = 0;
    std::vector<char> laneDone(size_t(count), 0);
    CpuSlots cores(QThread::idealThreadCount());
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
    // With the lock held: the bands left ready from the next one on.
    const auto flushReady = [&] {
        for (auto it = ready.find(next); it != ready.end(); it = ready.find(next)) {
            QByteArray band = std::move(it->second);
            readyBytes -= band.size();
            ready.erase(it);
            writeExact(next, std::move(band));
            ++next;
        }
        turn.notify_all();
    };
    // With the lock held.
    const auto leaveReady = [&](int j, QByteArray&& band) {
        readyBytes += band.size();
        ready.emplace(j, std::move(band));
        flushReady();
    };
    const auto laneJob = [&](int j) {
        const QString path = dir.filePath(names[j]);
        const auto fail = [&](std::exception_ptr error) {
            std::lock_guard lock(mutex);
            if (!laneError) {
                laneError = std::move(error);
            }
            abandoned = true;
            turn.notify_all();
        };
        try {
            {
                std::lock_guard lock(mutex);
                if (abandoned) {
                    return;
                }
            }
            QByteArray band;
            {
                QByteArray bytes = buffers.take();
                const auto giveBack = qScopeGuard([&] { buffers.give(std::move(bytes)); });
                readFileInto(path, bytes);
                const CpuSlot slot(cores, true);
                try {
                    band = streamedBand(bytes, shape);
                } catch (const codec::CodecError& error) {
                    throw unreadablePicture(path, error);
                }
            }
            std::lock_guard lock(mutex);
            laneDone[size_t(j)] = 1;
            if (!abandoned) {
                leaveReady(j, std::move(band));
            }
        } catch (const codec::CodecError& error) {
            fail(std::make_exception_ptr(failed(error)));
        } catch (...) {
            fail(std::current_exception());
        }
    };
    const auto awaitLane = [&](int j) {
        std::unique_lock lock(mutex);
        turn.wait(lock, [&] { return laneDone[size_t(j)] || abandoned; });
    };

    HeavyDecoderLane lane; // after everything its jobs use, so that it ends before them
    for (int j = 0; j < count; ++j) {
        if (heavy[size_t(j)]) {
            lane.submit([&laneJob, j] { laneJob(j); });
        }
    }

    runInParallel(
        count,
        [&](int k) {
            const int j = order[size_t(k)];
            if (heavy[size_t(j)]) {
                return awaitLane(j);
            }
            {
                std::lock_guard lock(mutex);
                if (abandoned) {
                    return;
                }
            }
            codec::Picture picture;
            QByteArray encoded;
            bool exact = false; // of exactly the band's size
            bool toLane = false;
            const QString path = dir.filePath(names[j]);
            try {
                const CpuSlot slot(cores, false);
                bool fromFile = false; // encoded straight from the file, never decoded whole
                if (joined) {
                    QByteArray bytes = buffers.take();
                    const auto giveBack = qScopeGuard([&] { buffers.give(std::move(bytes)); });
                    readFileInto(path, bytes);
                    try {
                        const std::optional<qint64> needs = streamableBytes(bytes, shape);
                        // Heavy after all (the file changed since it was first looked at).
                        toLane = needs && *needs > kHeavyDecoderBytes;
                        if (needs && !toLane) {
                            encoded = streamedBand(bytes, shape);
                            exact = fromFile = true;
                        }
                    } catch (const codec::CodecError& error) {
                        throw unreadablePicture(path, error);
                    }
                }
                if (!fromFile && !toLane) {
                    picture = decodeForCanvas(path, layout.layout, spare, buffers);
                    exact = picture.width() == layout.width && picture.height() == layout.cell;
                    if (joined && exact) {
                        encoded = encodeBand(rowsOf(picture));
                        spare.give(std::exchange(picture, {}));
                    }
                }
            } catch (const codec::CodecError& error) {
                abandon();
                throw failed(error);
            } catch (...) {
                abandon();
                throw;
            }
            if (toLane) {
                lane.submit([&laneJob, j] { laneJob(j); });
                return awaitLane(j);
            }
            std::unique_lock lock(mutex);
            try {
                if (joined && exact) {
                    if (readyBytes + encoded.size() > kMostReadyBytes) {
                        turn.wait(lock, [&] { return next == j || abandoned; });
                    }
                    if (!abandoned) {
                        leaveReady(j, std::move(encoded));
                    }
                    return;
                }
                turn.wait(lock, [&] { return next == j || abandoned; });
                if (abandoned) {
                    return;
                }
                // Its turn: no other thread touches the open rows or the output until next moves.
                lock.unlock();
                if (exact && !open.holdsSpill()) {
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
                spare.give(std::move(picture));
                lock.lock();
                ++next;
                flushReady();
            } catch (const codec::CodecError& error) {
                if (!lock.owns_lock()) {
                    lock.lock();
                }
                abandoned = true;
                turn.notify_all();
                throw failed(error);
            } catch (...) {
                if (!lock.owns_lock()) {
                    lock.lock();
                }
                abandoned = true;
                turn.notify_all();
                throw;
            }
        },
        [&](int done) {
            if (progress(done, count)) {
                return true;
            }
            stopped = true;
            abandon();
            return false;
        });
    lane.drain();
    if (laneError) {
        std::rethrow_exception(laneError);
    }
    // Only a stop leaves pictures out without an error; a stop that came as the last picture
    // ended writes nothing all the same, as the person asked.
    if (stopped || next < count) {
        throw Failure::stopped(QStringLiteral("拼接"), QStringLiteral("没有写入任何文件"));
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

} // namespace qm::tools
