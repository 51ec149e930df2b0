// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/stitch_encode.h"

#include "codec/jpeg_bands.h"
#include "codec/jpeg_stream.h"
#include "failures/expected.h"
#include "failures/failure.h"
#include "run/jobs.h"
#include "tools/open_rows.h"
#include "tools/picture_io.h"
#include "tools/stitch_band.h"
#include "tools/stitch_files.h"

#include <QFileDevice>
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

// Bands encoded ahead of their turn wait in memory up to this much; past it a thread keeps its
// band until the turn comes.
constexpr qint64 kMostReadyBytes = qint64(32) << 20;

// One picture made ready on its own thread before its turn.
struct Prepared
{
    codec::Picture picture;
    QByteArray encoded;
    bool exact = false; // of exactly the band's size
    bool toLane = false;
};

// Ends a worker's item on what it met, thrown from here for the runner to keep: the first one
// ends the run once every thread is done.
[[noreturn]] void endItem(const std::optional<Failure>& failure, const std::exception_ptr& other)
{
    if (failure) {
        throw *failure;
    }
    std::rethrow_exception(other);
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
    translated<codec::CodecError>(
        [&] {
            if (joined) {
                joiner.emplace(device, layout.height);
            } else {
                jpeg.emplace(device, layout.width, layout.height, layout.layout);
            }
        },
        failed);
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
    std::optional<Failure> laneFailure;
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
    const auto writeExact = [&](int j, QByteArray&& encoded) -> std::optional<Failure> {
        if (!open.holdsSpill()) {
            joiner->append(std::move(encoded));
            return std::nullopt;
        }
        // An earlier taller picture spilled onto this band: the pixels are needed.
        FailureOr<codec::Picture> picture =
            decodeForCanvas(dir.filePath(names[j]), layout.layout, spare, buffers);
        if (!picture) {
            return picture.error();
        }
        open.paste(*picture, rowsLeft(j));
        joiner->append(encodeBand(open.band()));
        open.advance();
        spare.give(std::move(*picture));
        return std::nullopt;
    };
    // With the lock held: the bands left ready from the next one on.
    const auto flushReady = [&]() -> std::optional<Failure> {
        for (auto it = ready.find(next); it != ready.end(); it = ready.find(next)) {
            QByteArray band = std::move(it->second);
            readyBytes -= band.size();
            ready.erase(it);
            if (std::optional<Failure> failure = writeExact(next, std::move(band))) {
                return failure;
            }
            ++next;
        }
        turn.notify_all();
        return std::nullopt;
    };
    // With the lock held.
    const auto leaveReady = [&](int j, QByteArray&& band) {
        readyBytes += band.size();
        ready.emplace(j, std::move(band));
        return flushReady();
    };
    const auto laneJob = [&](int j) {
        {
            std::lock_guard lock(mutex);
            if (abandoned) {
                return;
            }
        }
        std::optional<Failure> failure;
        std::exception_ptr other;
        try {
            FailureOr<QByteArray> band = laneBand(dir.filePath(names[j]), shape, buffers, cores);
            if (!band) {
                failure = band.error();
            } else {
                std::lock_guard lock(mutex);
                laneDone[size_t(j)] = 1;
                if (!abandoned) {
                    failure = leaveReady(j, std::move(*band));
                }
            }
        } catch (const codec::CodecError& error) {
            failure = failed(error);
        } catch (...) {
            other = std::current_exception();
        }
        if (failure || other) {
            std::lock_guard lock(mutex);
            if (!laneFailure && !laneError) {
                laneFailure = std::move(failure);
                laneError = other;
            }
            abandoned = true;
            turn.notify_all();
        }
    };
    const auto awaitLane = [&](int j) {
        std::unique_lock lock(mutex);
        turn.wait(lock, [&] { return laneDone[size_t(j)] || abandoned; });
    };
    // Picture j decoded, or its band encoded, before its turn.
    const auto prepare = [&](int j, Prepared& item) -> std::optional<Failure> {
        const QString path = dir.filePath(names[j]);
        const CpuSlot slot(cores, false);
        if (joined) {
            FailureOr<FromFile> from = fromFile(path, shape, buffers);
            if (!from) {
                return from.error();
            }
            item.toLane = from->heavy;
            if (from->band) {
                item.encoded = std::move(*from->band);
                item.exact = true;
            }
            if (item.exact || item.toLane) {
                return std::nullopt;
            }
        }
        FailureOr<codec::Picture> picture = decodeForCanvas(path, layout.layout, spare, buffers);
        if (!picture) {
            return picture.error();
        }
        item.picture = std::move(*picture);
        item.exact = item.picture.width() == layout.width && item.picture.height() == layout.cell;
        if (joined && item.exact) {
            item.encoded = encodeBand(rowsOf(item.picture));
            spare.give(std::exchange(item.picture, {}));
        }
        return std::nullopt;
    };
    // Picture j at its turn; lock held on entry and on leaving.
    const auto takeTurn = [&](int j, Prepared& item,
                              std::unique_lock<std::mutex>& lock) -> std::optional<Failure> {
        if (joined && item.exact) {
            if (readyBytes + item.encoded.size() > kMostReadyBytes) {
                turn.wait(lock, [&] { return next == j || abandoned; });
            }
            return abandoned ? std::nullopt : leaveReady(j, std::move(item.encoded));
        }
        turn.wait(lock, [&] { return next == j || abandoned; });
        if (abandoned) {
            return std::nullopt;
        }
        // Its turn: no other thread touches the open rows or the output until next moves.
        lock.unlock();
        if (item.exact && !open.holdsSpill()) {
            jpeg->write(rowsOf(item.picture).data(), layout.cell);
        } else {
            open.paste(item.picture, rowsLeft(j));
            if (joined) {
                joiner->append(encodeBand(open.band()));
            } else {
                jpeg->write(open.band().data(), layout.cell);
            }
            open.advance();
        }
        spare.give(std::move(item.picture));
        lock.lock();
        ++next;
        return flushReady();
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
            Prepared item;
            std::optional<Failure> failure;
            std::exception_ptr other;
            try {
                failure = prepare(j, item);
            } catch (const codec::CodecError& error) {
                failure = failed(error);
            } catch (...) {
                other = std::current_exception();
            }
            if (failure || other) {
                abandon();
                endItem(failure, other);
            }
            if (item.toLane) {
                lane.submit([&laneJob, j] { laneJob(j); });
                return awaitLane(j);
            }
            std::unique_lock lock(mutex);
            try {
                failure = takeTurn(j, item, lock);
            } catch (const codec::CodecError& error) {
                failure = failed(error);
            } catch (...) {
                other = std::current_exception();
            }
            if (failure || other) {
                if (!lock.owns_lock()) {
                    lock.lock();
                }
                abandoned = true;
                turn.notify_all();
                lock.unlock();
                endItem(failure, other);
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
    if (laneFailure || laneError) {
        endItem(laneFailure, laneError);
    }
    // Only a stop leaves pictures out without an error; a stop that came as the last picture
    // ended writes nothing all the same, as the person asked.
    if (stopped || next < count) {
        throw Failure::stopped(QStringLiteral("拼接"), QStringLiteral("没有写入任何文件"));
    }
    translated<codec::CodecError>(
        [&] {
            if (joined) {
                joiner->finish();
            } else {
                jpeg->finish();
            }
        },
        failed);
}

} // namespace qm::tools
