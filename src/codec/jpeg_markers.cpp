// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/jpeg_markers.h"

#include <map>

namespace qm::codec {

namespace {

constexpr char kExif[] = "Exif\0\0";
constexpr char kIcc[] = "ICC_PROFILE\0";
constexpr qsizetype kIccHeader = 14; // the name above, then the piece number and the count

unsigned at(QByteArrayView b, qsizetype i)
{
    return static_cast<unsigned char>(b[i]);
}

} // namespace

int exifOrientation(QByteArrayView tiff)
{
    if (tiff.size() < 8) {
        return 1;
    }
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) {
        return 1;
    }
    const auto u16 = [&](qsizetype i) -> unsigned {
        return little ? at(tiff, i) | at(tiff, i + 1) << 8 : at(tiff, i) << 8 | at(tiff, i + 1);
    };
    const auto u32 = [&](qsizetype i) -> quint32 {
        return little ? u16(i) | quint32(u16(i + 2)) << 16 : quint32(u16(i)) << 16 | u16(i + 2);
    };
    if (u16(2) != 42) {
        return 1;
    }
    const quint32 ifd = u32(4);
    if (ifd < 8 || qint64(ifd) + 2 > tiff.size()) {
        return 1;
    }
    const unsigned count = u16(ifd);
    for (unsigned i = 0; i < count; ++i) {
        const qint64 entry = qint64(ifd) + 2 + qint64(i) * 12;
        if (entry + 12 > tiff.size()) {
            return 1;
        }
        if (u16(entry) != 0x0112) {
            continue;
        }
        // SHORT, one value, stored in the first two bytes of the value field.
        if (u16(entry + 2) != 3 || u32(entry + 4) != 1) {
            return 1;
        }
        const unsigned value = u16(entry + 8);
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

JpegMarkers readJpegMarkers(QByteArrayView bytes)
{
    JpegMarkers markers;
    if (bytes.size() < 4 || at(bytes, 0) != 0xFF || at(bytes, 1) != 0xD8) {
        return markers;
    }
    std::map<int, QByteArrayView> iccPieces;
    int iccCount = 0;
    bool iccBroken = false;
    bool exifSeen = false;
    qsizetype i = 2;
    while (i + 4 <= bytes.size()) {
        if (at(bytes, i) != 0xFF) {
            // A stray byte between segments: the decoder warns and goes on at the next 0xFF,
            // and what it decodes is what the segments after it describe.
            ++i;
            continue;
        }
        const unsigned marker = at(bytes, i + 1);
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) {
            break;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        const qsizetype length = qsizetype(at(bytes, i + 2) << 8 | at(bytes, i + 3));
        if (length < 2 || i + 2 + length > bytes.size()) {
            break;
        }
        const QByteArrayView payload = bytes.sliced(i + 4, length - 2);
        if (marker == 0xE1 && !exifSeen && payload.startsWith(QByteArrayView(kExif, 6))) {
            exifSeen = true; // the first EXIF segment is the one that counts
            markers.orientation = exifOrientation(payload.sliced(6));
        } else if (marker == 0xE2 && payload.size() > kIccHeader &&
                   payload.startsWith(QByteArrayView(kIcc, 12))) {
            const int number = int(at(payload, 12));
            const int count = int(at(payload, 13));
            if (number < 1 || number > count || (iccCount != 0 && count != iccCount) ||
                iccPieces.count(number) != 0) {
                iccBroken = true;
            }
            iccCount = count;
            iccPieces[number] = payload.sliced(kIccHeader);
        } else if (marker == 0xEE && payload.size() >= 12 && payload.startsWith("Adobe")) {
            markers.adobe = true;
        } else if (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE) {
            markers.progressive = true;
        }
        i += 2 + length;
    }
    if (!iccBroken && iccCount > 0 && int(iccPieces.size()) == iccCount) {
        for (const auto& [number, piece] : iccPieces) {
            markers.icc += piece;
        }
    }
    return markers;
}

QByteArray withIccProfile(const QByteArray& jpeg, const QByteArray& icc)
{
    if (icc.isEmpty() || jpeg.size() < 4) {
        return jpeg;
    }
    // After SOI, and after the JFIF APP0 segment when there is one, which must come first.
    qsizetype insertAt = 2;
    if (static_cast<unsigned char>(jpeg[2]) == 0xFF &&
        static_cast<unsigned char>(jpeg[3]) == 0xE0 && jpeg.size() >= 6) {
        insertAt = 4 + qsizetype(static_cast<unsigned char>(jpeg[4]) << 8 |
                                 static_cast<unsigned char>(jpeg[5]));
        insertAt = std::min(insertAt, jpeg.size());
    }
    constexpr qsizetype kMaxPiece = 65533 - kIccHeader;
    const qsizetype pieces = (icc.size() + kMaxPiece - 1) / kMaxPiece;
    if (pieces > 255) {
        return jpeg; // no JPEG can hold such a profile; the pixels still come out right
    }
    QByteArray segments;
    for (qsizetype p = 0; p < pieces; ++p) {
        const QByteArrayView piece = QByteArrayView(icc).sliced(
            p * kMaxPiece, std::min(kMaxPiece, icc.size() - p * kMaxPiece));
        const qsizetype length = 2 + kIccHeader + piece.size();
        segments += char(0xFF);
        segments += char(0xE2);
        segments += char(length >> 8);
        segments += char(length & 0xFF);
        segments += QByteArrayView(kIcc, 12);
        segments += char(p + 1);
        segments += char(pieces);
        segments += piece;
    }
    QByteArray out;
    out.reserve(jpeg.size() + segments.size());
    out += QByteArrayView(jpeg).first(insertAt);
    out += segments;
    out += QByteArrayView(jpeg).sliced(insertAt);
    return out;
}

} // namespace qm::codec
