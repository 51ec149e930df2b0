// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/jpeg_codec.h"
#include "codec/picture.h"

#include <QByteArray>
#include <QIODevice>
#include <cstdint>
#include <memory>

namespace qm::codec {

// A JPEG encoded as its rows come in and written to the device in pieces as it goes, so neither
// the picture nor the file need be whole in memory. Same settings as encodeJpeg: 4:2:0 chroma
// (grey stays grey), the RGBA layout's alpha byte skipped, the ICC profile carried along.
// CodecError when the device refuses bytes or the rows are more than the height.
// restartEachMcuRow starts a restart interval at every row of MCUs, as a band of a joined JPEG
// needs (jpeg_bands.h); it changes the file's bytes, never its pixels.
class JpegRowWriter
{
public:
    JpegRowWriter(QIODevice& device, int width, int height, Layout layout,
                  int quality = kDefaultJpegQuality, const QByteArray& icc = {},
                  bool restartEachMcuRow = false);
    ~JpegRowWriter();
    JpegRowWriter(const JpegRowWriter&) = delete;
    JpegRowWriter& operator=(const JpegRowWriter&) = delete;

    void write(const std::uint8_t* const* rows, int count);
    // After the last row: writes the end of the file.
    void finish();

    struct Sink; // libjpeg's state; its callbacks live beside it in the source file

private:
    void check(bool ok);
    std::unique_ptr<Sink> sink_;
};

} // namespace qm::codec
