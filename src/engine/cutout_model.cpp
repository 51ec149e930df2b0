// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/cutout.h"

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
#ifdef Q_OS_WIN
    return QStringLiteral("本地抠图要用抠图模型：请安装时选上“抠图模型”组件（把 models 文件夹放在 "
                          "quillmere.exe 旁边），或在设置里填写抠图服务的 kthost 和 API_KEYkt。");
#else
    return QStringLiteral("本地抠图要用抠图模型：请安装 quillmere-cutout-model 软件包，或在设置里"
                          "填写抠图服务的 kthost 和 API_KEYkt。");
#endif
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
