// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/purpose.h"
#include "engine/enlarge_network.h"
#include "workbench/failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <opencv2/imgproc.hpp>

namespace qm::engine {

namespace {

constexpr char kFolderVariable[] = "QUILLMERE_ENLARGE_MODELS";

// Tiles of 256: the network's working copies for one are about 0.25 GB; at 512 its transposed
// convolutions in OpenCV 4.6 are no faster and a run of two tiles at once nears 1 GB.
constexpr int kPhotoTile = 256;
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
    QStringList folders;
    if (QCoreApplication::instance()) {
        const QDir program(QCoreApplication::applicationDirPath());
        folders << program.filePath(QStringLiteral("models"))
                << QDir::cleanPath(program.filePath(QStringLiteral("../share/quillmere/models")));
    }
    folders << QStringLiteral("/usr/share/quillmere/models");
    folders.removeDuplicates();
    return folders;
}

QString findEnlargeModel(EnlargeNetwork network)
{
    for (const QString& folder : enlargeModelFolders()) {
        const QString path = QDir(folder).filePath(enlargeModelFile(network));
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

std::vector<cv::Rect> enlargeTiles(cv::Size picture, int tile, bool evenGrid)
{
    // An axis's starts: every tile's step, the last one moved back so that it ends at the edge.
    const auto starts = [&](int length) {
        std::vector<int> at;
        if (length <= tile) {
            at.push_back(0);
            return at;
        }
        for (int s = 0; s < length; s += tile) {
            int start = std::min(s, length - tile);
            if (evenGrid) {
                start &= ~1;
            }
            at.push_back(start);
        }
        return at;
    };
    const std::vector<int> xs = starts(picture.width);
    const std::vector<int> ys = starts(picture.height);
    const int w = std::min(tile, picture.width);
    const int h = std::min(tile, picture.height);
    std::vector<cv::Rect> tiles;
    for (const int y : ys) {
        for (const int x : xs) {
            tiles.emplace_back(x, y, w, h);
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
        throw Failure::step(Fault::EnlargedOverLimit,
                            {QString::number(picture.width), QString::number(picture.height),
                             QString::number(width), QString::number(height),
                             QString::number(limits.maxPixels / 10'000)});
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
