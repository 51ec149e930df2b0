// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/picture.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// A stitch band straight from a picture's JPEG: decoded a few rows at a time into the band's
// encoder, so a picture of the band's exact size is never whole in memory.
namespace qm::tools {

// One thread of its own for the decoders that hold much memory: the coefficients of a
// progressive photo are as large as its pixels. One at a time, two of them never hold that
// memory together; and on one thread, each takes the memory the one before it gave back, where
// the C library would keep what a decoder freed on each thread for that thread alone. The jobs
// run beside the other threads' work, so a core is not left idle while one waits.
class HeavyDecoderLane
{
public:
    HeavyDecoderLane();
    // Runs whatever jobs are left, then ends the thread.
    ~HeavyDecoderLane();
    HeavyDecoderLane(const HeavyDecoderLane&) = delete;
    HeavyDecoderLane& operator=(const HeavyDecoderLane&) = delete;

    // Queues the job after those before it. A job reads its own input when it starts, so the
    // queue holds no pictures. The job must not throw.
    void submit(std::function<void()> job);
    // Waits until every job submitted so far has run.
    void drain();

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    bool running_ = false;
    bool closing_ = false;
    std::thread thread_;
};

// The cores, handed out to whichever thread is about to decode or encode. Threads of a run
// outnumber the cores by the heavy lane; a holder that asks first (the lane, whose pictures are
// the run's longest chain) is served before the others.
class CpuSlots
{
public:
    explicit CpuSlots(int count) : free_(std::max(count, 1)) {}
    void acquire(bool first);
    void release();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int free_;
    int firstWaiting_ = 0;
};

class CpuSlot
{
public:
    CpuSlot(CpuSlots& cores, bool first) : slots_(cores) { slots_.acquire(first); }
    ~CpuSlot() { slots_.release(); }
    CpuSlot(const CpuSlot&) = delete;
    CpuSlot& operator=(const CpuSlot&) = delete;

private:
    CpuSlots& slots_;
};

// Above this a decoder's memory calls for the heavy lane.
inline constexpr qint64 kHeavyDecoderBytes = qint64(8) << 20;

struct BandShape
{
    int width = 0;
    int height = 0;
    codec::Layout layout = codec::Layout::Rgb;
};

// When the file is a JPEG of exactly the band's size, as stored (no EXIF turn), neither CMYK nor
// colour into a grey band: the memory its decoder holds (codec::jpegRowReaderBytes). Nothing
// otherwise, for the caller to decode it whole. CodecError when its header is damaged.
std::optional<qint64> streamableBytes(QByteArrayView file, const BandShape& shape);

// That file's band, encoded as encodeJpegBand encodes the same rows (restart interval at every
// MCU row, the default quality, no ICC profile). CodecError when the JPEG cannot be decoded.
QByteArray streamedBand(QByteArrayView file, const BandShape& shape);

} // namespace qm::tools
