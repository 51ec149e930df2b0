// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/picture.h"
#include "codec/purpose.h"
#include "failures/expected.h"
#include "files/result_file.h"

#include <QSize>
#include <QString>
#include <mutex>
#include <optional>
#include <vector>

namespace qm::tools {

// The folder tools' limits (codec::Purpose::Tool).
codec::Limits decodeLimits();

// The whole file into buffer, reusing its memory: folder tools read many large files one after
// another on each thread, and fresh pages for each cost the kernel as much as the decoding.
// A failure naming the file and why.
[[nodiscard]] std::optional<Failure> readFileInto(const QString& path, QByteArray& buffer);

// Memory handed from file to file within one folder run (read buffers, decoded pictures), so
// that each file after the first few writes into pages already mapped: a thread takes one and
// gives it back after. Freed with the run. (Not thread_local: with MinGW's threads, the
// destructors of thread-local objects run after the thread's storage is gone, which corrupted the
// heap as the workers ended.)
template <typename T> class Spares
{
public:
    T take()
    {
        std::lock_guard lock(mutex_);
        if (spare_.empty()) {
            return {};
        }
        T spare = std::move(spare_.back());
        spare_.pop_back();
        return spare;
    }
    void give(T&& spare)
    {
        std::lock_guard lock(mutex_);
        spare_.push_back(std::move(spare));
    }

private:
    std::mutex mutex_;
    std::vector<T> spare_;
};
using SpareBuffers = Spares<QByteArray>;

// The size and layout a file will decode to, upright as its EXIF orientation says, read from its
// header only.
struct PictureHeader
{
    QSize size;
    codec::Layout layout = codec::Layout::Rgb;
};
FailureOr<PictureHeader> readHeader(const QString& path);

// The whole picture, turned upright as its EXIF orientation says; a failure naming the file once
// and the reason in plain words when it cannot be decoded.
FailureOr<codec::Picture> readUpright(const QString& path);

// Writes a result in the format the extension names ("jpg": JPEG of the default quality, alpha
// dropped and the colours under it kept; "png") under path, or the next free name when that is
// taken; a failed write leaves nothing.
FailureOr<WrittenResult> writePicture(const codec::Picture& picture, const QString& path);

} // namespace qm::tools
