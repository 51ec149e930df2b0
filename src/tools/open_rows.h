// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/picture.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qm::tools {

// The band of rows the next picture starts at, and below it whatever taller earlier pictures
// spilled beyond their own band, which later pictures may cover only in part. Never the whole
// canvas: the rows above the band are encoded already. Only held while some picture differs in
// size from the first; a picture of exactly the band's size over no spill is encoded straight
// from its own rows.
class OpenRows
{
public:
    OpenRows(int width, int band, codec::Layout layout)
        : pixelBytes_(size_t(codec::bytesPerPixel(layout))), rowBytes_(size_t(width) * pixelBytes_),
          width_(width), band_(band)
    {
    }

    bool holdsSpill() const { return held_ > 0; }

    // Lays the picture over the band's first rows; rowsLeft is where the canvas ends.
    void paste(const codec::Picture& picture, qint64 rowsLeft)
    {
        const int height = int(std::min<qint64>(picture.height(), rowsLeft));
        const size_t covered = std::min(size_t(picture.width()), size_t(width_)) * pixelBytes_;
        const size_t needed = size_t(std::max(height, band_)) * rowBytes_;
        if (needed > bytes_.size()) {
            bytes_.resize(needed);
        }
        // Each open row is written once: from the picture, kept from an earlier spill, or black.
        for (int y = 0; y < height; ++y) {
            uchar* to = row(y);
            std::memcpy(to, picture.row(y), covered);
            if (y >= held_) {
                std::memset(to + covered, 0, rowBytes_ - covered);
            }
        }
        for (int y = std::max(height, held_); y < band_; ++y) {
            std::memset(row(y), 0, rowBytes_);
        }
        held_ = std::max({held_, height, band_});
    }

    // The band's rows, for the encoder.
    const std::vector<const std::uint8_t*>& band()
    {
        rows_.resize(size_t(band_));
        for (int y = 0; y < band_; ++y) {
            rows_[size_t(y)] = row(y);
        }
        return rows_;
    }

    // Drops the encoded band; what spilled below it becomes the top of the next one.
    void advance()
    {
        const int spill = held_ - band_;
        if (spill > 0) {
            std::memmove(row(0), row(band_), size_t(spill) * rowBytes_);
        }
        held_ = std::max(spill, 0);
    }

private:
    uchar* row(int y) { return bytes_.data() + size_t(y) * rowBytes_; }

    size_t pixelBytes_;
    size_t rowBytes_;
    int width_;
    int band_;
    int held_ = 0; // rows from the top with content: the pasted band and any spill below it
    std::vector<uchar> bytes_;
    std::vector<const std::uint8_t*> rows_;
};

} // namespace qm::tools
