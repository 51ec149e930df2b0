#pragma once

#include "codec/picture.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <mutex>
#include <vector>

namespace qm::tools {

// Decoding refuses pictures whose pixels would take more than this, so a header that claims an
// absurd size gives an error instead of exhausting memory.
inline constexpr int kDecodeLimitMegabytes = 1024;

codec::Limits decodeLimits();

// The whole file into buffer, reusing its memory: folder tools read many large files one after
// another on each thread, and fresh pages for each cost the kernel as much as the decoding.
// Failure naming the file and why.
void readFileInto(const QString& path, QByteArray& buffer);

// The buffers of one folder run, handed from file to file so that each keeps its pages: a thread
// takes one for a file and gives it back after. (Not thread_local: with MinGW's threads, the
// destructors of thread-local objects run after the thread's storage is gone, which corrupted the
// heap as the workers ended.) Freed with the run.
class SpareBuffers
{
public:
    QByteArray take();
    void give(QByteArray buffer);

private:
    std::mutex mutex_;
    std::vector<QByteArray> spare_;
};

// The size and layout a file will decode to, upright as its EXIF orientation says, read from its
// header only.
struct PictureHeader
{
    QSize size;
    codec::Layout layout = codec::Layout::Rgb;
};
PictureHeader readHeader(const QString& path);

// The whole picture, turned upright as its EXIF orientation says; Failure naming the file once
// and the reason in plain words when it cannot be decoded.
codec::Picture readUpright(const QString& path);
// The same as a QImage (Grayscale8, RGB888 or RGBA8888, not premultiplied).
QImage readPicture(const QString& path);

// Writes through QSaveFile in the format the extension names ("jpg": JPEG of the default quality,
// alpha dropped and the colours under it kept; "png"); a failed write leaves the earlier file, or
// none. Failure on error.
void writePicture(const codec::Picture& picture, const QString& path);

} // namespace qm::tools
