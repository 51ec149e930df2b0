#include "cloud/service_limits.h"

namespace qm::platform {

namespace {

constexpr qint64 kMB = 1024 * 1024;
constexpr int kAssumedMinSide = 15;
constexpr int kAssumedMaxSide = 4096;

ServiceLimits assumed(const char* path, const char* name)
{
    return {QString::fromLatin1(path), QString::fromUtf8(name), 4 * kMB,
            LimitSource::Assumed,      kAssumedMinSide,         kAssumedMaxSide,
            LimitSource::Assumed};
}

// Base64 published as 4 MB, sides not found published.
ServiceLimits fourMegabytes(const char* path, const char* name)
{
    ServiceLimits row = assumed(path, name);
    row.base64Source = LimitSource::Published;
    return row;
}

} // namespace

const std::vector<ServiceLimits>& serviceLimitTable()
{
    using enum LimitSource;
    static const std::vector<ServiceLimits> table = {
        {QStringLiteral("/rest/2.0/image-process/v1/style_trans"), QStringLiteral("图像风格转换"),
         10 * kMB, Published, 10, 5000, Published, 4.0},
        {QStringLiteral("/rest/2.0/image-process/v1/dehaze"), QStringLiteral("图像去雾"), 4 * kMB,
         Published, 15, 4096, Published},
        fourMegabytes("/rest/2.0/image-process/v1/image_quality_enhance", "无损放大"),
        fourMegabytes("/rest/2.0/image-classify/v1/animal", "动物识别"),
        fourMegabytes("/rest/2.0/image-classify/v1/plant", "植物识别"),
        assumed("/rest/2.0/image-process/v1/colourize", "黑白图上色"),
        assumed("/rest/2.0/image-process/v1/selfie_anime", "人像动漫化"),
        assumed("/rest/2.0/image-process/v1/doc_repair", "文档图片去底纹"),
        assumed("/rest/2.0/image-process/v1/stretch_restore", "拉伸图恢复"),
        assumed("/rest/2.0/image-process/v1/image_definition_enhance", "清晰度增强"),
        assumed("/rest/2.0/image-process/v1/color_enhance", "色彩增强"),
        assumed("/rest/2.0/image-process/v1/denoise", "图像去噪"),
        assumed("/rest/2.0/image-process/v1/customize_stylization", "自定义风格"),
        assumed("/rest/2.0/image-process/v1/inpainting", "区域去除"),
        assumed("/rest/2.0/ocr/v1/remove_handwriting", "文档去手写"),
        assumed("/rpc/2.0/ernievilg/v1/txt2imgv2", "参考图创作"),
    };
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
