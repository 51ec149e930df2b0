// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/cutout.h"
#include "engine/engine_faults.h"
#include "engine/model_files.h"
#include "failures/failure.h"

#include <QDir>
#include <QFileInfo>

namespace qm::engine {

namespace {

constexpr char kModelFile[] = "isnet-medium.onnx";
constexpr char kModelVariable[] = "QUILLMERE_CUTOUT_MODEL";

} // namespace

QStringList cutoutModelCandidates()
{
    const QString named = qEnvironmentVariable(kModelVariable);
    if (!named.isEmpty()) {
        return {named};
    }
    QStringList candidates;
    for (const QString& folder : installedModelFolders()) {
        candidates << QDir(folder).filePath(QString::fromLatin1(kModelFile));
    }
    return candidates;
}

QString findCutoutModel()
{
    for (const QString& candidate : cutoutModelCandidates()) {
        if (QFileInfo(candidate).isFile()) {
            return candidate;
        }
    }
    return {};
}

QString missingCutoutModelText()
{
    return cutoutModelMissing().reason();
}

cv::Mat cutOut(const cv::Mat& rgb, const QString& modelPath, Progress& progress)
{
    cv::Mat alpha;
    {
        const cv::Mat mask = saliency(rgb, modelPath, progress);
        alpha = alphaAtFullSize(rgb, mask, progress, 80, 88);
    }
    return withForegroundColour(rgb, alpha, progress, 88, 100);
}

} // namespace qm::engine
