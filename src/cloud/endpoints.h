// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Every service of the AI platform in one place: its path after bdhost and, for a service that
// takes a picture, what it accepts in one, checked before anything is sent. The catalogue's rows
// and the features that send requests name them from here.
namespace qm::platform {

// Where a limit comes from: the platform's published figure, or our assumption where we found
// none published (Base64 up to 4 MB, sides 15 to 4096 px).
enum class LimitSource { Published, Assumed };

inline constexpr qint64 kMB = qint64(1024) * 1024;

struct ServiceLimits
{
    const char* path; // after bdhost
    const char* name; // the service as the user knows it, in the refusals of a picture
    qint64 maxBase64Bytes = 4 * kMB;
    LimitSource base64Source = LimitSource::Assumed;
    int minSide = 15;
    int maxSide = 4096; // 0: no limit on a side
    LimitSource sideSource = LimitSource::Assumed;
    double maxAspect = 0; // long side over short side; 0: no limit
    qint64 maxPixels = 0; // width times height; 0: no limit
};

// A service for which we found no published figure.
constexpr ServiceLimits assumed(const char* path, const char* name)
{
    return {path, name};
}

// Every figure published: Base64 bytes, shortest and longest side, aspect (0: none said).
constexpr ServiceLimits published(const char* path, const char* name, qint64 base64Bytes,
                                  int minSide, int maxSide, double maxAspect = 0)
{
    return {path,
            name,
            base64Bytes,
            LimitSource::Published,
            minSide,
            maxSide,
            LimitSource::Published,
            maxAspect};
}

// Figures from the platform's own API pages; where an older service page and the overview
// disagree, the newer page holds. "M" on those pages is read as MiB of Base64 text.
// https://cloud.baidu.com/doc/IMAGEPROCESS/s/nk3bcloer (image-process overview, "请求限制",
// updated 2025-04-07) gives these services one and the same row: Base64 <= 10M, shortest side
// >= 10 px, longest side <= 5000 px, aspect within 4:1.
constexpr ServiceLimits overviewRow(const char* path, const char* name)
{
    return published(path, name, 10 * kMB, 10, 5000, 4.0);
}

// The one-picture services of the effect family.
inline constexpr ServiceLimits kColourize =
    overviewRow("/rest/2.0/image-process/v1/colourize", "黑白图上色");
inline constexpr ServiceLimits kStyleTransfer =
    overviewRow("/rest/2.0/image-process/v1/style_trans", "图像风格转换");
inline constexpr ServiceLimits kSelfieAnime =
    overviewRow("/rest/2.0/image-process/v1/selfie_anime", "人像动漫化");
// Newer than the SDK pages' 4 MB, 15-4096 px for dehaze.
inline constexpr ServiceLimits kDehaze =
    overviewRow("/rest/2.0/image-process/v1/dehaze", "图像去雾");
inline constexpr ServiceLimits kStretchRestore =
    overviewRow("/rest/2.0/image-process/v1/stretch_restore", "拉伸图恢复");
// Same overview page: Base64 <= 4M and width x height <= 2000 px x 2000 px, by area and not by
// side. Newer than the SDK pages' 1600 x 1600.
inline constexpr ServiceLimits kQualityEnhance{
    .path = "/rest/2.0/image-process/v1/image_quality_enhance",
    .name = "无损放大",
    .maxBase64Bytes = 4 * kMB,
    .base64Source = LimitSource::Published,
    .minSide = 1,
    .maxSide = 0,
    .sideSource = LimitSource::Published,
    .maxPixels = qint64(2000) * 2000,
};
// Same overview page lists Base64 <= 10M for sharpness; the rest of its row is not in the copy
// we could read, so its sides stay our assumption.
inline constexpr ServiceLimits kDefinitionEnhance{
    .path = "/rest/2.0/image-process/v1/image_definition_enhance",
    .name = "清晰度增强",
    .maxBase64Bytes = 10 * kMB,
    .base64Source = LimitSource::Published,
};
// No published figure found for colour enhancement.
inline constexpr ServiceLimits kColourEnhance =
    assumed("/rest/2.0/image-process/v1/color_enhance", "色彩增强");
// https://ai.baidu.com/ai-doc/OCR/albxdbyhf (updated 2023-03-17): Base64 <= 4M, sides 50 to
// 4096 px.
inline constexpr ServiceLimits kDocRepair =
    published("/rest/2.0/image-process/v1/doc_repair", "文档图片去底纹", 4 * kMB, 50, 4096);

// The effects with steps of their own.
// https://cloud.baidu.com/doc/IMAGEPROCESS/s/Tl78sby7g (updated 2025-11-04): Base64 <= 3M, sides
// 50 to 1999 px.
inline constexpr ServiceLimits kDenoise =
    published("/rest/2.0/image-process/v1/denoise", "图像去噪", 3 * kMB, 50, 1999);
// https://cloud.baidu.com/doc/IMAGEPROCESS/s/al50vf6bq (updated 2025-11-04): Base64 <= 4M, sides
// 50 to 4096 px, aspect within 4:1; the style picture alike.
inline constexpr ServiceLimits kCustomStyle = published(
    "/rest/2.0/image-process/v1/customize_stylization", "自定义风格", 4 * kMB, 50, 4096, 4.0);
// The overview's row; the service's own page agrees: cloud.baidu.com/doc/IMAGEPROCESS/s/ok3bclome
// (updated 2024-07-31).
inline constexpr ServiceLimits kInpainting =
    overviewRow("/rest/2.0/image-process/v1/inpainting", "区域去除");
// https://ai.baidu.com/ai-doc/OCR/il4tb1jay (updated 2023-08-15): Base64 <= 4M, sides 15 to
// 4096 px.
inline constexpr ServiceLimits kRemoveHandwriting =
    published("/rest/2.0/ocr/v1/remove_handwriting", "文档去手写", 4 * kMB, 15, 4096);

// Recognition.
// https://cloud.baidu.com/doc/IMAGERECOGNITION/s/Zk3bcxdfr (updated 2024-07-31).
inline constexpr ServiceLimits kAnimal =
    published("/rest/2.0/image-classify/v1/animal", "动物识别", 4 * kMB, 15, 4096);
// https://cloud.baidu.com/doc/IMAGERECOGNITION/s/Mk3bcxe9i (updated 2023-01-17).
inline constexpr ServiceLimits kPlant =
    published("/rest/2.0/image-classify/v1/plant", "植物识别", 4 * kMB, 15, 4096);

// The text-to-image task protocol's two forms: submit, then fetch. Only the second form's
// submit takes a picture; no published figure found for it.
inline constexpr char kSubmitPath[] = "/rpc/2.0/ernievilg/v1/txt2img";
inline constexpr char kFetchPath[] = "/rpc/2.0/ernievilg/v1/getImg";
inline constexpr ServiceLimits kSubmitAdv =
    assumed("/rpc/2.0/ernievilg/v1/txt2imgv2", "参考图创作");
inline constexpr char kFetchPathAdv[] = "/rpc/2.0/ernievilg/v1/getImgv2";

// Every service that takes a picture.
inline constexpr const ServiceLimits* kPictureServices[] = {
    &kColourize,         &kStyleTransfer, &kSelfieAnime,    &kDehaze,
    &kStretchRestore,    &kInpainting,    &kQualityEnhance, &kDefinitionEnhance,
    &kColourEnhance,     &kDenoise,       &kCustomStyle,    &kDocRepair,
    &kRemoveHandwriting, &kAnimal,        &kPlant,          &kSubmitAdv,
};

} // namespace qm::platform
