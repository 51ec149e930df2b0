// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/failure.h"
#include "run/jobs.h"
#include "run/workbench.h"

#include <QString>
#include <functional>
#include <opencv2/core.hpp>

namespace qm::engine {

// The work of one local effect on the picture's pixels, done on a worker thread.
using Job = std::function<cv::Mat(const cv::Mat& picture, Progress& progress)>;
// Reads what the effect needs from the entries, on the window's thread (they are widgets), and
// gives the work to do; Failure for an entry that does not say what the effect needs.
using JobMaker = std::function<Job(const RunContext& wb)>;

// The local form of an operation: classic image processing standing in for a platform service.
struct LocalForm
{
    JobMaker job;
    QString note; // said on the status line with the result
    // Region removal's own steps around the work: the instructions first, the paint program
    // while an entry still holds its placeholder, one box for whatever is wrong with the input.
    bool regionSteps = false;
    // What the status line says instead when it depends on the settings or the picture.
    std::function<QString(const RunContext& wb)> noteFor;
    // The picture as it is stored, grey or with alpha, instead of RGB.
    bool keepsLayout = false;
};

// An effect that needs nothing but the picture.
JobMaker pictureJob(cv::Mat (*effect)(const cv::Mat&, Progress&));
// Denoising at the strength the denoise entry holds (its placeholder: the middle strength).
JobMaker denoiseJob();
// Inpainting the rectangle the four region entries hold.
JobMaker inpaintJob();
// The subject cut out by the network model; Failure when the model is not installed.
JobMaker cutoutJob();
// Twice the size by the setting `enlarge`'s choice: the network (its JPEG-trained form for a
// JPEG), the fast network, or Lanczos. Failure when the network is not installed.
JobMaker enlargeJob();
// The status line's note for that choice.
QString enlargeNote(const RunContext& wb);

// What a stop of a local run throws: a failure, but not one of the input (Kind::Stopped).
class StoppedRun : public Failure
{
public:
    explicit StoppedRun(const QString& title)
        : Failure(Failure::stopped(title, QStringLiteral("没有保存任何结果")))
    {
    }
};

// What the local form asks before it runs: its entries checked, then where the result goes
// (suggested by nameFormat); region removal's note and paint program first.
Asks localAsks(const LocalForm& form, const QString& nameFormat);
// Reads the current picture, runs the effect on a worker thread with progress and a stop button,
// then saves and opens the result where the person chose, as the platform's results are. label
// names the operation in the progress and status lines.
void runLocal(RunContext& wb, const LocalForm& form, const QString& label);

} // namespace qm::engine
