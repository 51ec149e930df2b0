// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/jpeg_codec.h"
#include "codec/picture.h"

#include <QByteArrayView>
#include <cstdint>
#include <memory>

namespace qm::codec {

// A JPEG decoded a few rows at a time, so that its pixels never need be whole in memory: only
// the decoder's own state, which for a progressive file is every coefficient of the picture
// (decoderBytes). The same pixels as decodeJpeg, as stored (no EXIF turn), as RGB or grey; CMYK
// and YCCK files are not read this way. The bytes must outlive the reader. CodecError as
// decodeJpeg gives it, for a damaged or cut-off file.
class JpegRowReader
{
public:
    JpegRowReader(QByteArrayView bytes, Layout layout);
    ~JpegRowReader();
    JpegRowReader(const JpegRowReader&) = delete;
    JpegRowReader& operator=(const JpegRowReader&) = delete;

    int width() const;
    int height() const;

    // The next count rows (fewer at the end); the number read.
    int read(std::uint8_t* const* rows, int count);

    struct Source; // libjpeg's state; its callbacks live beside it in the source file

private:
    void check(bool ok);
    std::unique_ptr<Source> source_;
};

// What a JpegRowReader holds while it reads this file, beyond the rows it is given: the
// coefficients of a progressive file, or a few rows' worth for a sequential one.
qint64 jpegRowReaderBytes(QByteArrayView bytes, const JpegInfo& info);

} // namespace qm::codec
