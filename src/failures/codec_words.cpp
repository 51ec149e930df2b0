// SPDX-License-Identifier: GPL-3.0-or-later
// The codec's refusals in words: part of failure_words, kept apart for its length.
#include "failures/failure_words.h"

namespace qm {

namespace {

qint64 megabytesUp(qint64 bytes)
{
    return (bytes + (1 << 20) - 1) >> 20;
}

} // namespace

QString pictureCause(const codec::CodecError& error)
{
    using Cause = codec::CodecError::Cause;
    const codec::CodecError::Figures& f = error.figures();
    const QString sides = QStringLiteral("图片有 %1 × %2 像素").arg(f.width).arg(f.height);
    switch (error.cause()) {
    case Cause::ZeroSides:
        return QStringLiteral("图片的宽或高为 0，不是有效的图片");
    case Cause::SidesOverLimit:
        return sides + QStringLiteral("，超过每边 %1 像素的上限").arg(f.limit);
    case Cause::PixelsOverLimit:
        return sides + QStringLiteral("，超过总共 %1 万像素的上限").arg(f.limit / 10000);
    case Cause::MemoryOverLimit:
        return sides + QStringLiteral("，解码需要 %1 MB 内存，超过 %2 MB 的解码上限")
                           .arg(megabytesUp(f.bytes))
                           .arg(f.limit >> 20);
    case Cause::JpegSidesOverLimit:
        return sides + QStringLiteral("，超过 JPEG 每边 65535 像素的上限");
    case Cause::OutOfMemory:
        return f.bytes > 0 ? QStringLiteral("内存不足：这张 %1 × %2 像素的图片需要 %3 MB")
                                 .arg(f.width)
                                 .arg(f.height)
                                 .arg(megabytesUp(f.bytes))
                           : QStringLiteral("内存不足，无法处理这张图片");
    case Cause::NotPng:
        return QStringLiteral("不是 PNG 文件（文件开头的标识不对）");
    case Cause::PngHeaderDamaged:
        return QStringLiteral("PNG 文件头已损坏（尺寸、位深或颜色类型无效）");
    case Cause::PngChecksum:
        return QStringLiteral("PNG 文件已损坏（数据块的校验和不符）");
    case Cause::PngTruncated:
        return QStringLiteral("文件不完整（PNG 图像数据在结尾之前中断）");
    case Cause::PngDataDamaged:
        return QStringLiteral("PNG 图像数据已损坏，无法解压");
    case Cause::PngUnknownCriticalChunk:
        return QStringLiteral("PNG 文件含有无法识别的关键数据块");
    case Cause::PngChunksTooLarge:
        return QStringLiteral("PNG 文件的附加数据块过大");
    case Cause::PngPalette:
        return QStringLiteral("PNG 文件的调色板缺失或无效");
    case Cause::PngTransparency:
        return QStringLiteral("PNG 文件的透明色数据无效");
    case Cause::PngDamaged:
        return QStringLiteral("PNG 文件已损坏（结构不合格式）");
    case Cause::PngRowsExhausted:
        return QStringLiteral("PNG 图片的行已全部读完");
    case Cause::PngEncodeFailed:
        return QStringLiteral("无法编码为 PNG（图片数据无效或内存不足）");
    case Cause::NotJpeg:
        return QStringLiteral("不是 JPEG 文件（文件开头的标识不对）");
    case Cause::JpegHeaderDamaged:
        return QStringLiteral("JPEG 文件头已损坏（尺寸或颜色信息无效）");
    case Cause::JpegTruncated:
        return QStringLiteral("文件不完整（JPEG 数据在结尾标记之前中断）");
    case Cause::JpegDamaged:
        return QStringLiteral("JPEG 图像数据已损坏，无法解码");
    case Cause::JpegTooManyScans:
        return QStringLiteral("JPEG 的扫描次数过多，无法解码");
    case Cause::JpegNoAlpha:
        return QStringLiteral("JPEG 没有透明通道");
    case Cause::JpegBandsMismatch:
        return QStringLiteral("长图的分段编码不一致，无法拼接");
    case Cause::JpegEncodeFailed:
        return QStringLiteral("无法编码为 JPEG");
    case Cause::UnknownFormat:
        return QStringLiteral("不是能识别的图片格式");
    case Cause::ReadFailed:
        return QStringLiteral("读取图片数据时出错");
    case Cause::Damaged:
        break;
    case Cause::WriteFailed:
        return QStringLiteral("写入失败：%1").arg(error.detail());
    case Cause::UnsupportedWrite:
        return QStringLiteral("不支持写入 .%1 格式").arg(error.detail());
    }
    return QStringLiteral("图片数据已损坏，无法解码");
}

} // namespace qm
