// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/service_limits.h"

#include "cloud/endpoints.h"

namespace qm::platform {

namespace {

constexpr qint64 kMB = qint64(1024) * 1024;
constexpr int kAssumedMinSide = 15;
constexpr int kAssumedMaxSide = 4096;

ServiceLimits assumed(const char* path, const char* name)
{
    return {QString::fromLatin1(path), QString::fromUtf8(name), 4 * kMB,
            LimitSource::Assumed,      kAssumedMinSide,         kAssumedMaxSide,
            LimitSource::Assumed};
}

// Every figure of the row published: Base64 bytes, shortest and longest side, aspect (0: none
// said).
ServiceLimits published(const char* path, const char* name, qint64 base64Bytes, int minSide,
                        int maxSide, double maxAspect = 0)
{
    return {QString::fromLatin1(path),
            QString::fromUtf8(name),
            base64Bytes,
            LimitSource::Published,
            minSide,
            maxSide,
            LimitSource::Published,
            maxAspect};
}

// The image-process overview's "请求限制" table gives these services one and the same row.
ServiceLimits overviewRow(const char* path, const char* name)
{
    return published(path, name, 10 * kMB, 10, 5000, 4.0);
}

} // namespace

// Figures from the platform's own API pages; where an older service page and the overview
// disagree, the newer page holds. "M" on those pages is read as MiB of Base64 text.
const std::vector<ServiceLimits>& serviceLimitTable()
{
    using enum LimitSource;
    static const std::vector<ServiceLimits> table = [] {
        // https://cloud.baidu.com/doc/IMAGEPROCESS/s/nk3bcloer (image-process overview,
        // "请求限制", updated 2025-04-07): Base64 <= 10M, shortest side >= 10 px, longest side
        // <= 5000 px, aspect within 4:1.
        std::vector<ServiceLimits> rows = {
            overviewRow(kColourizePath, "黑白图上色"),
            overviewRow(kStyleTransferPath, "图像风格转换"),
            overviewRow(kSelfieAnimePath, "人像动漫化"),
            // Newer than the SDK pages' 4 MB, 15-4096 px for dehaze.
            overviewRow(kDehazePath, "图像去雾"),
            overviewRow(kStretchRestorePath, "拉伸图恢复"),
            // The service's own page agrees: cloud.baidu.com/doc/IMAGEPROCESS/s/ok3bclome
            // (updated 2024-07-31).
            overviewRow(kInpaintingPath, "区域去除"),
        };
        // Same overview page: Base64 <= 4M and width x height <= 2000 px x 2000 px, by area and
        // not by side. Newer than the SDK pages' 1600 x 1600.
        ServiceLimits enlarge = published(kQualityEnhancePath, "无损放大", 4 * kMB, 1, 0);
        enlarge.maxPixels = qint64(2000) * 2000;
        rows.push_back(enlarge);
        // Same overview page lists Base64 <= 10M for sharpness; the rest of its row is not in the
        // copy we could read, so its sides stay our assumption.
        ServiceLimits sharpness = assumed(kDefinitionEnhancePath, "清晰度增强");
        sharpness.maxBase64Bytes = 10 * kMB;
        sharpness.base64Source = Published;
        rows.push_back(sharpness);
        // No published figure found for colour enhancement.
        rows.push_back(assumed(kColourEnhancePath, "色彩增强"));
        // https://cloud.baidu.com/doc/IMAGEPROCESS/s/Tl78sby7g (updated 2025-11-04): Base64
        // <= 3M, sides 50 to 1999 px.
        rows.push_back(published(kDenoisePath, "图像去噪", 3 * kMB, 50, 1999));
        // https://cloud.baidu.com/doc/IMAGEPROCESS/s/al50vf6bq (updated 2025-11-04): Base64
        // <= 4M, sides 50 to 4096 px, aspect within 4:1; the style picture alike.
        rows.push_back(published(kCustomStylePath, "自定义风格", 4 * kMB, 50, 4096, 4.0));
        // https://ai.baidu.com/ai-doc/OCR/albxdbyhf (updated 2023-03-17): Base64 <= 4M, sides
        // 50 to 4096 px.
        rows.push_back(published(kDocRepairPath, "文档图片去底纹", 4 * kMB, 50, 4096));
        // https://ai.baidu.com/ai-doc/OCR/il4tb1jay (updated 2023-08-15): Base64 <= 4M, sides
        // 15 to 4096 px.
        rows.push_back(published(kRemoveHandwritingPath, "文档去手写", 4 * kMB, 15, 4096));
        // https://cloud.baidu.com/doc/IMAGERECOGNITION/s/Zk3bcxdfr (updated 2024-07-31).
        rows.push_back(published(kAnimalPath, "动物识别", 4 * kMB, 15, 4096));
        // https://cloud.baidu.com/doc/IMAGERECOGNITION/s/Mk3bcxe9i (updated 2023-01-17).
        rows.push_back(published(kPlantPath, "植物识别", 4 * kMB, 15, 4096));
        // No published figure found for the painting service's reference picture.
        rows.push_back(assumed(kSubmitPathAdv, "参考图创作"));
        return rows;
    }();
    return table;
}

ServiceLimits limitsFor(const QString& path)
{
    for (const ServiceLimits& row : serviceLimitTable()) {
        if (row.path == path) {
            return row;
        }
    }
    return assumed("", "该服务");
}

bool acceptedFormat(const QByteArray& format)
{
    const QByteArray f = format.toLower();
    return f == "jpeg" || f == "jpg" || f == "png" || f == "bmp";
}

} // namespace qm::platform
