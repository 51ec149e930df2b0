// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workbench/jobs.h"

#include <QString>
#include <QStringList>
#include <opencv2/core.hpp>

// The local cut-out: a salient-object network finds the subject at a fixed size, the mask is
// brought back to the picture's size along the picture's own edges, and the background's colour
// is taken out of the subject's rim.
namespace qm::engine {

// The side of the square picture the network sees.
inline constexpr int kCutoutModelSide = 1024;

// Where the model file is looked for, in order: the file named by QUILLMERE_CUTOUT_MODEL alone
// when that is set; otherwise models/ beside the program (the Windows package's optional
// component), ../share/quillmere/models/ from the program's folder (an installed prefix) and
// /usr/share/quillmere/models/.
QStringList cutoutModelCandidates();
// The first candidate that exists; empty when there is none.
QString findCutoutModel();
// The one sentence that says how to get the model.
QString missingCutoutModelText();

// The network's saliency, 0 to 1, at kCutoutModelSide square; Failure when the file is no model
// this engine can run. The network runs as one step, so a stop is seen only after it.
cv::Mat saliency(const cv::Mat& rgb, const QString& modelPath, Progress& progress);

// The low-resolution mask brought to the picture's size with a fast guided filter: its
// coefficients worked out at the mask's resolution against a reduced colour copy, then applied
// to the full-size picture, so the edge follows the picture instead of the mask's pixels.
cv::Mat alphaAtFullSize(const cv::Mat& rgb, const cv::Mat& mask, Progress& progress, int from,
                        int to);

// RGBA: the subject's colour (foreground estimated where alpha is partial, by two rounds of
// blur fusion) under alpha. Only the rim is worked on; elsewhere the picture's colour stays.
cv::Mat withForegroundColour(const cv::Mat& rgb, const cv::Mat& alpha, Progress& progress, int from,
                             int to);

// The whole cut-out of an 8-bit RGB picture as 8-bit RGBA of the same size.
cv::Mat cutOut(const cv::Mat& rgb, const QString& modelPath, Progress& progress);

} // namespace qm::engine
