// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/cutout.h"
#include "workbench/failure.h"

#include <QCoreApplication>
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
    const QString name = QString::fromLatin1(kModelFile);
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QDir program(QCoreApplication::applicationDirPath());
        candidates << program.filePath(QStringLiteral("models/") + name)
                   << QDir::cleanPath(
                          program.filePath(QStringLiteral("../share/quillmere/models/") + name));
    }
    candidates << QStringLiteral("/usr/share/quillmere/models/") + name;
    candidates.removeDuplicates();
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
    return Failure::step(Fault::CutoutModelMissing).reason();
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
