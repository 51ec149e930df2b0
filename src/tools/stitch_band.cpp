// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/stitch_band.h"

#include "codec/jpeg_codec.h"
#include "codec/jpeg_row_reader.h"
#include "codec/jpeg_stream.h"

#include <QBuffer>
#include <vector>

namespace qm::tools {

HeavyDecoderLane::HeavyDecoderLane() : thread_([this] { serve(); }) {}

HeavyDecoderLane::~HeavyDecoderLane()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void HeavyDecoderLane::submit(std::function<void()> job)
{
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
    changed_.notify_all();
}

void HeavyDecoderLane::drain()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.empty() && !running_; });
}

void HeavyDecoderLane::serve()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return closing_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;
        }
        std::function<void()> job = std::move(queue_.front());
        queue_.pop_front();
        running_ = true;
        changed_.notify_all();
        lock.unlock();
        job();
        job = nullptr; // its captures go before the next job starts
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

void CpuSlots::acquire(bool first)
{
    std::unique_lock lock(mutex_);
    if (first) {
        ++firstWaiting_;
        changed_.wait(lock, [&] { return free_ > 0; });
        --firstWaiting_;
    } else {
        changed_.wait(lock, [&] { return free_ > 0 && firstWaiting_ == 0; });
    }
    --free_;
}

void CpuSlots::release()
{
    {
        std::lock_guard lock(mutex_);
        ++free_;
    }
    changed_.notify_all();
}

std::optional<qint64> streamableBytes(QByteArrayView file, const BandShape& shape)
{
    if (file.size() < 2 || std::uint8_t(file[0]) != 0xFF || std::uint8_t(file[1]) != 0xD8) {
        return std::nullopt;
    }
    const codec::JpegInfo info = codec::readJpegInfo(file);
    if (info.cmyk || info.orientation != 1 || info.width != shape.width ||
        info.height != shape.height ||
        (info.layout != shape.layout && shape.layout == codec::Layout::Grey)) {
        return std::nullopt;
    }
    return codec::jpegRowReaderBytes(file, info);
}

QByteArray streamedBand(QByteArrayView file, const BandShape& shape)
{
    codec::JpegRowReader reader(file, shape.layout);
    QByteArray band;
    QBuffer buffer(&band);
    buffer.open(QIODevice::WriteOnly);
    codec::JpegRowWriter writer(buffer, shape.width, shape.height, shape.layout,
                                codec::kDefaultJpegQuality, {}, true);
    // One MCU row of the encoder at a time.
    const int step = 16;
    const size_t rowBytes = size_t(shape.width) * size_t(codec::bytesPerPixel(shape.layout));
    std::vector<std::uint8_t> pixels(rowBytes * step);
    std::vector<std::uint8_t*> rows(step);
    for (int y = 0; y < step; ++y) {
        rows[size_t(y)] = pixels.data() + size_t(y) * rowBytes;
    }
    for (int done = 0; done < shape.height;) {
        const int read = reader.read(rows.data(), std::min(step, shape.height - done));
        if (read <= 0) {
            throw codec::CodecError(codec::CodecError::Cause::JpegDamaged);
        }
        writer.write(rows.data(), read);
        done += read;
    }
    writer.finish();
    return band;
}

} // namespace qm::tools
