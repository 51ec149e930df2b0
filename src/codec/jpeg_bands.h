// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/picture.h"

#include <QByteArray>
#include <QIODevice>
#include <cstdint>

namespace qm::codec {

// A tall JPEG made of bands encoded apart (on different cores) and joined without re-encoding.
// Each band is a whole JPEG whose every row of MCUs starts a restart interval, so the entropy-
// coded data of one band never depends on the one before: joining is copying each band's scan,
// with the restart markers renumbered to run on across bands.
//
// Every band but the last must be a whole number of MCU rows tall (jpegBandUnit), and all bands
// must share the width, layout and quality.

// The rows in one MCU row for this layout: 16 for colour (4:2:0), 8 for grey.
int jpegBandUnit(Layout layout);

// One band as its own JPEG, with the same settings as JpegRowWriter (the JPEG of a one-band
// picture decodes to the same pixels as JpegRowWriter's).
QByteArray encodeJpegBand(const std::uint8_t* const* rows, int width, int height, Layout layout,
                          int quality);

// Writes the joined JPEG to the device band by band. CodecError when a band does not fit the
// first one's layout, a band other than the last is cut mid MCU row, the heights do not add up to
// the picture's, or the device refuses bytes.
class JpegBandJoiner
{
public:
    JpegBandJoiner(QIODevice& device, int height);

    void append(QByteArray band);
    void finish();

private:
    void put(const char* bytes, qsizetype count);

    QIODevice& device_;
    int height_;
    int written_ = 0; // rows appended so far
    int unit_ = 0;
    int lastBandRows_ = 0;
    QByteArray header_; // the first band's header with its height field blanked, to compare
    int nextRestart_ = 0;
};

} // namespace qm::codec
