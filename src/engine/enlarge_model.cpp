// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/purpose.h"
#include "engine/engine_faults.h"
#include "engine/enlarge_network.h"
#include "engine/model_files.h"
#include "failures/failure.h"

#include <QDir>
#include <QFileInfo>
#include <opencv2/imgproc.hpp>

namespace qm::engine {

namespace {

constexpr char kFolderVariable[] = "QUILLMERE_ENLARGE_MODELS";

// Measured on a megapixel photograph, two tiles at once (bench/enlarge.sh): OpenCV 4.6 keeps
// every blob of the photograph network, so its peak grows with the tile's area (0.3 GB at 128,
// 0.9 GB at 256, 3.3 GB at 512) while its CPU time does not fall (34, 36 and 53 CPU-seconds);
// past about 850 pixels its transposed convolution crashes. The fast network is lighter: 0.4 GB
// at 256 for 18 CPU-seconds, 0.14 GB at 128 for 20.
constexpr int kPhotoTile = 128;
constexpr int kFastTile = 256;

} // namespace

std::optional<EnlargeChoice> enlargeChoice(const QString& setting)
{
    const QString text = setting.trimmed().toLower();
    if (text.isEmpty() || text == u"quality") {
        return EnlargeChoice::Quality;
    }
    if (text == u"fast") {
        return EnlargeChoice::Fast;
    }
    if (text == u"plain") {
        return EnlargeChoice::Plain;
    }
    return std::nullopt;
}

QString enlargeModelFile(EnlargeNetwork network)
{
    switch (network) {
    case EnlargeNetwork::Photo:
        return QStringLiteral("enlarge-cunet.onnx");
    case EnlargeNetwork::PhotoFromJpeg:
        return QStringLiteral("enlarge-cunet-noise1.onnx");
    case EnlargeNetwork::Fast:
        return QStringLiteral("enlarge-upconv7.onnx");
    }
    return {};
}

EnlargeModel enlargeModel(EnlargeNetwork network, const QString& path)
{
    // The context is what the network's unpadded convolutions eat from each side: 18 pixels for
    // the two stacked U-nets, 7 for the seven plain layers.
    if (network == EnlargeNetwork::Fast) {
        return {path, 7, kFastTile, false};
    }
    return {path, 18, kPhotoTile, true};
}

QStringList enlargeModelFolders()
{
    const QString named = qEnvironmentVariable(kFolderVariable);
    if (!named.isEmpty()) {
        return {named};
    }
    return installedModelFolders();
}

QString findEnlargeModel(EnlargeNetwork network)
{
    for (const QString& folder : enlargeModelFolders()) {
        QString path = QDir(folder).filePath(enlargeModelFile(network));
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

std::vector<EnlargeTile> enlargeTiles(cv::Size picture, int tile, bool evenGrid)
{
    // An axis's spans: where each tile runs (moved back at the far edge so that it keeps its
    // size) and the step of the grid it keeps.
    struct Span
    {
        int run, kept, end;
    };
    const auto spans = [&](int length) {
        std::vector<Span> at;
        if (length <= tile) {
            at.push_back({0, 0, length});
            return at;
        }
        for (int s = 0; s < length; s += tile) {
            int start = std::min(s, length - tile);
            if (evenGrid) {
                start &= ~1;
            }
            at.push_back({start, s, std::min(s + tile, length)});
        }
        return at;
    };
    const std::vector<Span> xs = spans(picture.width);
    const std::vector<Span> ys = spans(picture.height);
    const int w = std::min(tile, picture.width);
    const int h = std::min(tile, picture.height);
    std::vector<EnlargeTile> tiles;
    for (const Span& y : ys) {
        for (const Span& x : xs) {
            tiles.push_back({cv::Rect(x.run, y.run, w, h),
                             cv::Rect(x.kept, y.kept, x.end - x.kept, y.end - y.kept)});
        }
    }
    return tiles;
}

void checkEnlargeable(cv::Size picture)
{
    const codec::Limits limits = codec::limitsFor(codec::Purpose::Engine);
    const qint64 width = qint64(picture.width) * 2;
    const qint64 height = qint64(picture.height) * 2;
    if (width * height > limits.maxPixels || width > limits.maxSide || height > limits.maxSide) {
        throw enlargedOverLimit(picture.width, picture.height, width, height, limits.maxPixels);
    }
}

cv::Mat enlargeKeepingLayout(const cv::Mat& picture,
                             const std::function<cv::Mat(const cv::Mat& rgb)>& enlargeRgb)
{
    checkEnlargeable(picture.size());
    if (picture.channels() == 3) {
        return enlargeRgb(picture);
    }
    if (picture.channels() == 1) {
        cv::Mat rgb;
        cv::cvtColor(picture, rgb, cv::COLOR_GRAY2RGB);
        rgb = enlargeRgb(rgb);
        cv::Mat grey;
        cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
        return grey;
    }
    cv::Mat rgb;
    cv::Mat alpha;
    cv::cvtColor(picture, rgb, cv::COLOR_RGBA2RGB);
    cv::extractChannel(picture, alpha, 3);
    rgb = enlargeRgb(rgb);
    cv::resize(alpha, alpha, rgb.size(), 0, 0, cv::INTER_CUBIC);
    cv::Mat rgba;
    cv::merge(std::vector<cv::Mat>{rgb, alpha}, rgba);
    return rgba;
}

} // namespace qm::engine
