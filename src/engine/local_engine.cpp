// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/local_engine.h"

#include "engine/cutout.h"
#include "engine/effects.h"
#include "engine/engine_faults.h"
#include "engine/enlarge_network.h"
#include "engine/mat_picture.h"
#include "run/guard.h"
#include "run/jobs.h"
#include "run/region_entries.h"
#include "run/save_and_open.h"
#include "run/whole_number.h"

#include <QDir>
#include <QFile>
#include <array>
#include <functional>

namespace qm::engine {

namespace {

int denoiseStrength(const RunContext& wb)
{
    const QString text = wb.entries.text(Entry::Denoise);
    if (text == placeholderOf(Entry::Denoise)) {
        return kMiddleStrength;
    }
    const std::optional<qint64> value = wholeNumber(text);
    if (!value || *value < kMinStrength || *value > kMaxStrength) {
        throw Failure::entry(
            QStringLiteral("去噪系数"), text,
            QStringLiteral(" %1 到 %2 之间的整数").arg(kMinStrength).arg(kMaxStrength));
    }
    return int(*value);
}

// The part of the region inside the picture; Failure when nothing of it is.
cv::Rect regionInside(const RegionEntries& r, const cv::Mat& picture)
{
    const qint64 left = std::max<qint64>(r.left, 0);
    const qint64 top = std::max<qint64>(r.top, 0);
    const qint64 right = std::min<qint64>(r.right, picture.cols);
    const qint64 bottom = std::min<qint64>(r.bottom, picture.rows);
    if (right <= left || bottom <= top) {
        throw regionOutside(r, picture.cols, picture.rows);
    }
    return {int(left), int(top), int(right - left), int(bottom - top)};
}

void process(RunContext& wb, const LocalForm& form, const QString& label)
{
    const QString path = wb.picture.path();
    const Job job = form.job(wb);
    const RgbPicture picture = readPicture(path, form.keepsLayout);
    const SaveTarget target = chosenTarget(wb);
    Progress progress;
    QByteArray png;
    const QString title = QStringLiteral("本地%1").arg(label);
    if (!runWithProgress(wb.sink, title, progress,
                         [&] { png = encodePng(job(picture.rgb, progress), picture.icc()); })) {
        throw StoppedRun(title);
    }
    const QString saved = saveAndOpen(wb, png, target);
    const QString note = form.noteFor ? form.noteFor(wb) : form.note;
    wb.sink.status(
        QStringLiteral("已保存：%1（本地处理%2）").arg(QDir::toNativeSeparators(saved), note));
}

const GuardBox kInputGuard{QStringLiteral("注意"), QStringLiteral("缺少区域坐标参数或其他问题..")};

} // namespace

JobMaker pictureJob(cv::Mat (*effect)(const cv::Mat&, Progress&))
{
    return [effect](const RunContext&) -> Job { return effect; };
}

JobMaker denoiseJob()
{
    return [](const RunContext& wb) -> Job {
        const int strength = denoiseStrength(wb);
        return [strength](const cv::Mat& p, Progress& progress) {
            return denoise(p, strength, progress);
        };
    };
}

JobMaker inpaintJob()
{
    return [](const RunContext& wb) -> Job {
        const RegionEntries region = readRegionEntries(wb.entries);
        return [region](const cv::Mat& p, Progress& progress) {
            return inpaintRegion(p, regionInside(region, p), progress);
        };
    };
}

JobMaker cutoutJob()
{
    return [](const RunContext&) -> Job {
        // Looked for before the work starts, so a missing model costs no waiting.
        const QString model = findCutoutModel();
        if (model.isEmpty()) {
            throw cutoutModelMissing();
        }
        return [model](const cv::Mat& p, Progress& progress) { return cutOut(p, model, progress); };
    };
}

namespace {

// JPEG by its first bytes, whatever the file is called: its blocks and rings are what the
// JPEG-trained network takes out.
bool storedAsJpeg(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(3) == QByteArray("\xff\xd8\xff", 3);
}

EnlargeChoice enlargeChoiceOf(const RunContext& wb)
{
    // A choice the job refused never gets as far as a note.
    return enlargeChoice(wb.settings.enlarge).value_or(EnlargeChoice::Quality);
}

} // namespace

JobMaker enlargeJob()
{
    return [](const RunContext& wb) -> Job {
        const std::optional<EnlargeChoice> chosen = enlargeChoice(wb.settings.enlarge);
        if (!chosen) {
            throw Failure::refusedSetting(
                QStringLiteral("enlarge"),
                QStringLiteral("只能是 quality、fast 或 plain，现在是“%1”")
                    .arg(wb.settings.enlarge),
                wb.settings.filePath);
        }
        const EnlargeChoice choice = *chosen;
        if (choice == EnlargeChoice::Plain) {
            return [](const cv::Mat& p, Progress& progress) {
                return enlargeKeepingLayout(
                    p, [&](const cv::Mat& rgb) { return enlarge(rgb, progress); });
            };
        }
        const EnlargeNetwork network = choice == EnlargeChoice::Fast ? EnlargeNetwork::Fast
                                       : storedAsJpeg(wb.picture.path())
                                           ? EnlargeNetwork::PhotoFromJpeg
                                           : EnlargeNetwork::Photo;
        // Looked for before the work starts, so a missing model costs no waiting.
        const QString path = findEnlargeModel(network);
        if (path.isEmpty()) {
            throw enlargeModelMissing();
        }
        const EnlargeModel model = enlargeModel(network, path);
        return [model](const cv::Mat& p, Progress& progress) {
            return enlargeKeepingLayout(
                p, [&](const cv::Mat& rgb) { return enlargeRgbWithNetwork(rgb, model, progress); });
        };
    };
}

QString enlargeNote(const RunContext& wb)
{
    switch (enlargeChoiceOf(wb)) {
    case EnlargeChoice::Quality:
        return storedAsJpeg(wb.picture.path())
                   ? QStringLiteral("；神经网络模型在本机放大两倍，并去除 JPEG 压缩痕迹")
                   : QStringLiteral("；神经网络模型在本机放大两倍");
    case EnlargeChoice::Fast:
        return QStringLiteral("；快速神经网络模型在本机放大两倍");
    case EnlargeChoice::Plain:
        break;
    }
    return QStringLiteral("；Lanczos 插值放大两倍并锐化，不是 AI 放大");
}

Asks localAsks(const LocalForm& form, const QString& nameFormat)
{
    // What the effect needs from the entries (and its network) is checked before the person is
    // asked where to save: a refusal then comes before any question.
    const Ask entries = Ask::refuseUnless([job = form.job](RunContext& wb) { job(wb); });
    const Ask pictureChecked =
        Ask::refuseUnless([](Workbench& wb) { checkPicture(wb.picture.path()); });
    if (!form.regionSteps) {
        return {entries, pictureChecked, Ask::saveAs(nameFormat)};
    }
    // Region removal keeps its own steps: the instructions first, the paint program while an
    // entry still holds its placeholder, and one box for whatever is wrong with the input.
    return {Ask::box(QStringLiteral("注意"), regionRemovalNote()),
            Ask::goOnIf([job = form.job](RunContext& wb) {
                return guarded(wb, kInputGuard, [&] {
                    checkPicture(wb.picture.path());
                    measureRegionWhileMissing(wb);
                    job(wb);
                });
            }),
            Ask::saveAs(nameFormat)};
}

void runLocal(RunContext& wb, const LocalForm& form, const QString& label)
{
    if (form.regionSteps) {
        guarded(wb, kInputGuard, [&] { process(wb, form, label); });
    } else {
        process(wb, form, label);
    }
}

} // namespace qm::engine
